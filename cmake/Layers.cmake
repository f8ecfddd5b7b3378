# The layers of src/, bottom up: the one list that the build (src/CMakeLists.txt), the layer check
# (tests/layering/check_layers.cmake) and the README's layer table come from or are checked against.
#
#   cv_layer(<folder> LIBRARY <target> [CORE] [OS] [INCLUDES <folder>...] [FORBIDS <regex>...])
#
# <folder>: relative to src/. LIBRARY: the target its sources are built into. INCLUDES: the folders below it
# that its files may include besides its own (a folder may name only folders listed before it, so the
# folders can form no cycle). CORE: portable code, QtCore and the standard library only. OS: a Linux backend
# or the entry points, which alone may include the system's own headers (XCB, X11, D-Bus, GLib). FORBIDS:
# headers (regular expressions) the folder does without though its kind would allow them.
# Usable from a project and from a script (cmake -P).

set(CV_LAYERS "")

macro(cv_layer folder)
  cmake_parse_arguments(cv_layer_arg "CORE;OS" "LIBRARY" "INCLUDES;FORBIDS" ${ARGN})
  if(NOT cv_layer_arg_LIBRARY)
    message(FATAL_ERROR "cmake/Layers.cmake: ${folder} names no LIBRARY")
  endif()
  foreach(cv_layer_below IN LISTS cv_layer_arg_INCLUDES)
    if(NOT cv_layer_below IN_LIST CV_LAYERS)
      message(FATAL_ERROR "cmake/Layers.cmake: ${folder} includes ${cv_layer_below}, which is not below it")
    endif()
  endforeach()
  list(APPEND CV_LAYERS ${folder})
  set(CV_LAYER_${folder}_LIBRARY ${cv_layer_arg_LIBRARY})
  set(CV_LAYER_${folder}_INCLUDES ${cv_layer_arg_INCLUDES})
  set(CV_LAYER_${folder}_CORE ${cv_layer_arg_CORE})
  set(CV_LAYER_${folder}_OS ${cv_layer_arg_OS})
  set(CV_LAYER_${folder}_FORBIDS ${cv_layer_arg_FORBIDS})
  list(APPEND CV_LIBRARY_${cv_layer_arg_LIBRARY}_DIRS ${folder})
endmacro()

# The portable core and the interfaces to the OS.
cv_layer(util LIBRARY cv_core CORE)
cv_layer(platform LIBRARY cv_core CORE INCLUDES util)
cv_layer(settings LIBRARY cv_core CORE INCLUDES platform util)
cv_layer(menu LIBRARY cv_core CORE INCLUDES platform util)
cv_layer(telemetry LIBRARY cv_core CORE INCLUDES platform settings util)
cv_layer(search LIBRARY cv_core CORE INCLUDES menu platform settings telemetry util)
cv_layer(hotkey LIBRARY cv_core CORE INCLUDES platform settings util)
cv_layer(update LIBRARY cv_core CORE INCLUDES platform settings telemetry util)
set(CV_CORE_LAYERS util platform settings menu telemetry search hotkey update)
# The crash and hang report client, over the core.
cv_layer(crashreport LIBRARY cv_crashreport INCLUDES platform telemetry util)
# Implementations of the interfaces: Qt's portable ones, then the Linux backends.
cv_layer(platform/qt LIBRARY cv_platform_qt INCLUDES platform util)
cv_layer(platform/linux/system LIBRARY cv_platform_system OS INCLUDES platform util)
# What the backends on D-Bus ask every bus alike (the bus daemon, the errors of a call).
cv_layer(platform/linux/dbus LIBRARY cv_platform_dbus OS)
cv_layer(platform/linux/xdg LIBRARY cv_platform_xdg OS INCLUDES platform/linux/dbus platform util)
cv_layer(platform/linux/atspi LIBRARY cv_platform_atspi OS
  INCLUDES platform/linux/dbus platform/linux/system platform util)
cv_layer(platform/linux/menumodel LIBRARY cv_platform_menumodel OS
  INCLUDES platform/linux/dbus platform/linux/system platform util)
# The global menu works where no X11 is.
cv_layer(platform/linux/dbusmenu LIBRARY cv_platform_dbusmenu OS
  INCLUDES platform/linux/dbus platform/linux/system platform util FORBIDS "^xcb/" "^X11/")
cv_layer(platform/linux/x11 LIBRARY cv_platform_x11 OS INCLUDES platform/linux/system platform util)
cv_layer(platform/linux/install LIBRARY cv_platform_install OS INCLUDES platform util)
cv_layer(platform/linux/gsettings LIBRARY cv_platform_gsettings OS INCLUDES platform/linux/system platform util)
# The windows: what every window draws with, the search panel, the shell and its windows; the commands.
cv_layer(ui LIBRARY cv_ui INCLUDES ${CV_CORE_LAYERS})
cv_layer(panel LIBRARY cv_ui INCLUDES ui ${CV_CORE_LAYERS})
cv_layer(app LIBRARY cv_app INCLUDES panel ui ${CV_CORE_LAYERS})
cv_layer(cli LIBRARY cv_cli INCLUDES ${CV_CORE_LAYERS})
# The entry points and the doctor: the one place that builds the backends and hands them to the rest.
cv_layer(startup LIBRARY cindervault OS INCLUDES ${CV_LAYERS})

#pragma once

#include <functional>
#include <vector>

namespace cv::bench {

// The cases bench_menu_read runs besides its accessibility-bus ones: one file per menu source
// (menu_read_gtk.cpp, ...) adds a function that starts the applications it reads and registers its
// benchmarks; what that function returns stops them once every benchmark has run. Called on the bench's
// worker thread, before the run.
using MenuReadCase = std::function<std::function<void()>()>;

inline std::vector<MenuReadCase>& menuReadCases() {
    static std::vector<MenuReadCase> cases;
    return cases;
}

// For a file-scope initialiser: `const bool registered = addMenuReadCase(registerMyCases);`.
inline bool addMenuReadCase(MenuReadCase menuReadCase) {
    menuReadCases().push_back(std::move(menuReadCase));
    return true;
}

}  // namespace cv::bench

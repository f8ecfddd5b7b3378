# The faults a check script finds, counted, so that one run names every one of them: refuse(<text>) reports
# a fault and goes on; end_checks(<what the count is of> <what holds when none>) then fails the script with
# the count, or says that all held. refuse() puts `refusal_prefix` (empty unless set) before its text.
# Call both from the script's top level, where the count lives.
set(refusals 0)

macro(refuse text)
  message(SEND_ERROR "${refusal_prefix}${text}")
  math(EXPR refusals "${refusals} + 1")
endmacro()

macro(end_checks counted held)
  if(refusals GREATER 0)
    message(FATAL_ERROR "${refusals} ${counted}")
  endif()
  message(STATUS "${held}")
endmacro()

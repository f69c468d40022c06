# The base layer: process state and flags, locks, text conversion, menu and
# status helpers, message pumps, snapping, window placement.
zul_sources(ZUL
  check.cpp
  numtext.cpp
  snap.cpp
  textcut.cpp
  winvalues.cpp
WIN
  base_win.cpp
  helpers_win.cpp
  snap_win.cpp
  wait_win.cpp
  windowpos_win.cpp
)

# The shell (base and application).  zulkan.exe's entry, winmain.cpp, is
# listed only with its executable.
zul_sources(ZUL
  numtext.cpp
  snap.cpp
  textcut.cpp
  winvalues.cpp
WIN
  app_win.cpp
  base_win.cpp
  commands_win.cpp
  console_win.cpp
  drop_win.cpp
  helpers_win.cpp
  snap_win.cpp
  wait_win.cpp
  windowpos_win.cpp
  wininfo_win.cpp
  worker_win.cpp
)

# The text windows: console grid, line editing, key queue, logs.
zul_sources(ZUL
  console.cpp
  keyqueue.cpp
  lineedit.cpp
  logname.cpp
  srcgen.cpp
  tables.cpp
  textgrid.cpp
WIN
  input_win.cpp
  print_win.cpp
  textlog_win.cpp
  textmenu_win.cpp
  textwnd_win.cpp
)

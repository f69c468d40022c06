# The input and button boxes.
zul_sources(ZUL
  layout.cpp
WIN
  boxmenus_win.cpp
  buttonbox_win.cpp
  inputbox_win.cpp
)

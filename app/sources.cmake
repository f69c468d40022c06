# The application layer: mailbox and worker loop, exit sequence, drops,
# control window and its commands, console, window info.
zul_sources(ZUL
WIN
  app_win.cpp
  commands_win.cpp
  console_win.cpp
  drop_win.cpp
  wininfo_win.cpp
  worker_win.cpp
)

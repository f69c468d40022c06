# The lenticular composer (zulkan.exe's program).
zul_sources(COMPOSER
  compose.cpp
  controls.cpp
  resample.cpp
  run.cpp
WIN
  composer_win.cpp
)

# The console composer's command line and writers.  zulcompose.exe's entry,
# zulcompose.cpp, is listed only with its executable.
zul_sources(COMPOSER
  bmpwriter.cpp
  cmdline.cpp
  cores.cpp
  depthpng.cpp
  formats.cpp
  pitchtest.cpp
  pngwriter.cpp
  print.cpp
  rowwriter.cpp
  sourcefeed.cpp
  tiffwriter.cpp
  viewoptions.cpp
  workpool.cpp
WIN
  cores_win.cpp
  output_win.cpp
  report_win.cpp
  streamed_win.cpp
  synthesize_win.cpp
  zulcompose_win.cpp
)

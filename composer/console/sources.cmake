# The console composer's command line and writers.  zulcompose.exe's entry,
# zulcompose.cpp, is listed only with its executable.
zul_sources(COMPOSER
  bmpwriter.cpp
  calibrate.cpp
  cmdline.cpp
  cores.cpp
  depthpng.cpp
  lettering.cpp
  pitchsheet.cpp
  pitchtest.cpp
  pngwriter.cpp
  print.cpp
  profile.cpp
  quilt.cpp
  rowwriter.cpp
  sourcefeed.cpp
  tiffwriter.cpp
  viewoptions.cpp
WIN
  cores_win.cpp
  output_win.cpp
  profile_win.cpp
  report_win.cpp
  streamed_win.cpp
  synthesize_win.cpp
  zulcompose_win.cpp
)

# The test areas, one folder each under tests/. The host build adds
# tests/<area>/ (tests/CMakeLists.txt), the Windows build tests/<area>/windows/
# where it exists (tests/windows/CMakeLists.txt). Add yours here.
set(KELTO_TEST_AREAS saver fire engine emblem sound settings setup assets reproducible linux)

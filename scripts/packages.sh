# The Debian packages each command needs; sourced by ./play, ./test and ./bench.
BUILD_PACKAGES=(g++ cmake ninja-build nlohmann-json3-dev)
TEST_PACKAGES=("${BUILD_PACKAGES[@]}" libgtest-dev emscripten)
BENCH_PACKAGES=("${BUILD_PACKAGES[@]}" libbenchmark-dev)

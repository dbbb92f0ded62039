# One interface target carries the language level, warnings and the floating-point
# rules every target that computes results must share (reproducible to the last bit).
add_library(sonnambulo_options INTERFACE)
target_compile_features(sonnambulo_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(sonnambulo_options INTERFACE
    -Wall -Wextra -pedantic
    -ffp-contract=off -fno-fast-math
    # GCC 12's SLP vectoriser drops the rounding of paired (double)(float) conversions
    # (an X and a Y stored in single precision): keep every rounding the code asks for.
    -fno-tree-slp-vectorize)
target_compile_definitions(sonnambulo_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT QT_USE_QSTRINGBUILDER)

# AddressSanitizer and UndefinedBehaviorSanitizer on every target that links the options (the
# libraries, the programs, the tests and the benchmarks). Undefined behaviour stops the program at
# the first report, so a test run cannot pass over one. The standard library's own checks come
# with them: an index past a vector's size but within its capacity is memory ASan cannot flag.
option(SONNAMBULO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(SONNAMBULO_SANITIZE)
    target_compile_options(sonnambulo_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(sonnambulo_options INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(sonnambulo_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# The fuzz harnesses: every target compiled with libFuzzer's coverage and the same sanitizers (the
# harnesses themselves link libFuzzer's driver, tests/fuzz).
if(SONNAMBULO_BUILD_FUZZ)
    target_compile_options(sonnambulo_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(sonnambulo_options INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(sonnambulo_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

// A tiny shared library for the loader tests: one export, "SampleAnswer".
extern "C" int SampleAnswer(int question) {
    return question + 42;
}

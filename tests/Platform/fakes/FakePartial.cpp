// A library that holds only the first of the two entry points the binding test asks for.
extern "C" __attribute__((visibility("default"))) int FakePartialFirst() { return 1; }

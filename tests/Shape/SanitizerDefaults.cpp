// Sanitizer defaults of the test programs that start the toolkit (the environment's options still win).
//
// The toolkit loads many modules with thread-local storage. The sanitizer runtime's
// __tls_get_addr interceptor can take a block of such storage for an old glibc layout when its
// address happens to fall on a particular offset, and the leak checker then crashes at exit while
// scanning a bogus range ("Tracer caught signal 11"), after every test has passed. Turning the
// interceptor off keeps leak checking of everything else.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

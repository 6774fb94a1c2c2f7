// A client library of another make, as a Qt driver built against it would
// bring into the process. The program must refuse to connect rather than
// hand a handle of one library to the other, so reaching this is a failure.
#include <cstdio>
#include <cstdlib>

extern "C" void* mysql_real_connect(void*, const char*, const char*, const char*, const char*, unsigned int,
                                    const char*, unsigned long)
{
    std::fputs("mysql_real_connect da biblioteca estranha chamado\n", stderr);
    std::abort();
}

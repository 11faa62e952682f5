/* Preloaded into the tests of `make test-tsan`. Qt 6.4 starts child
 * processes with clone(CLONE_PIDFD) when the kernel offers pidfds, and a
 * child started that way under ThreadSanitizer never runs. Making the pidfd
 * calls fail as an old kernel would sends Qt back to fork(), which the
 * sanitizer handles. Every other system call goes through unchanged. */
#define _GNU_SOURCE
#include <errno.h>
#include <sched.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef CLONE_PIDFD
#define CLONE_PIDFD 0x00001000
#endif
#ifndef P_PIDFD
#define P_PIDFD 3
#endif

long syscall(long number, ...)
{
    va_list args;
    va_start(args, number);
    long a[6];
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(args, long);
    va_end(args);
    if ((number == SYS_clone && (a[0] & CLONE_PIDFD)) ||
        (number == SYS_waitid && a[0] == P_PIDFD)
#ifdef SYS_pidfd_open
        || number == SYS_pidfd_open
#endif
#ifdef SYS_clone3
        || number == SYS_clone3
#endif
    ) {
        errno = ENOSYS;
        return -1;
    }
    /* The raw call: the libc wrapper is the function being replaced. */
    long result;
    register long r10 __asm__("r10") = a[3];
    register long r8 __asm__("r8") = a[4];
    register long r9 __asm__("r9") = a[5];
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a[0]), "S"(a[1]), "d"(a[2]), "r"(r10), "r"(r8), "r"(r9)
                     : "rcx", "r11", "memory");
    if (result < 0 && result > -4096) {
        errno = (int)-result;
        return -1;
    }
    return result;
}

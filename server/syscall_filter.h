// The system calls a verifier may make: what its dynamic loader and a replay need (reading
// what its view holds, memory, threads, time, its own limits, writing its two output
// streams), and no more.
// Any other call kills it with SIGSYS: no socket, no signal to any process, no new process,
// no file written, renamed or removed, no namespace, mount or trace. Built once with
// libseccomp, as a BPF program the child loads just before its exec.
#pragma once

#include <linux/filter.h>

#include <vector>

namespace scoreserver {

// Throws with the reason when libseccomp cannot build it (an unknown architecture, say).
std::vector<sock_filter> VerifierSyscallFilter();

} // namespace scoreserver

// Completions and hooks of the clone manager are (data, job) calls: JobCall<C, &C::Member>
// calls the member on the object passed as data (a virtual member dispatches as usual).
#pragma once

struct dst_CDrv_Result;

template <class C, void (C::*Fn)(dst_CDrv_Result*)>
void JobCall(void* self, dst_CDrv_Result* job) {
    (static_cast<C*>(self)->*Fn)(job);
}

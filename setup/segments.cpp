#include "setup/segments.hpp"

namespace orvex {
namespace {

u16 selected_segment() {
    u16 segment;
    asm volatile("movw %%fs, %0" : "=rm"(segment));
    return segment;
}

// One block of assembly, because compiled code cannot run while DS or ES point elsewhere.
void copy_between_segments(far_ptr<u8> dest, far_ptr<u8> src, u16 n) {
    u16 dwords = n / sizeof(u32);
    asm volatile("pushw %%ds; pushw %%es\n\t"
                 "movw %[to], %%es; movw %[from], %%ds\n\t"
                 "rep movsl\n\t"
                 "movw %w[rest], %%cx; rep movsb\n\t"
                 "popw %%es; popw %%ds"
                 : "+D"(dest.offset), "+S"(src.offset), "+&c"(dwords)
                 : [to] "a"(dest.segment), [from] "d"(src.segment), [rest] "b"(n % sizeof(u32))
                 : "memory");
}

far_ptr<u8> in_setup_segment(const void* object) {
    return {static_cast<u16>(address_of(object)), setup_segment()};
}

} // namespace

void copy_from_segment(void* dest, u16 src, u16 n) {
    copy_between_segments(in_setup_segment(dest), {src, selected_segment()}, n);
}

void copy_to_segment(u16 dest, const void* src, u16 n) {
    copy_between_segments({dest, selected_segment()}, in_setup_segment(src), n);
}

} // namespace orvex

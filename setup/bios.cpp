#include "setup/bios.hpp"

#include "setup/segments.hpp"

namespace orvex {

void register_image_init(register_image& image) {
    image = {};
    image.eflags = register_image::carry_flag;
    image.ds = image.es = setup_segment();
    asm volatile("movw %%fs, %0; movw %%gs, %1" : "=rm"(image.fs), "=rm"(image.gs));
}

register_image bios_query(bios_service vector, u16 ax, u16 bx) {
    register_image registers;
    register_image_init(registers);
    registers.eax = ax;
    registers.ebx = bx;
    bios_call(vector, &registers, &registers);
    return registers;
}

void bios_command(bios_service vector, u16 ax, u16 bx, u16 cx, u16 dx) {
    register_image request;
    register_image_init(request);
    request.eax = ax;
    request.ebx = bx;
    request.ecx = cx;
    request.edx = dx;
    bios_call(vector, &request, nullptr);
}

} // namespace orvex

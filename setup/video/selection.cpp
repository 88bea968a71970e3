#include "setup/video/selection.hpp"

#include "setup/boot_info.hpp"
#include "setup/heap.hpp"
#include "setup/printf.hpp"
#include "setup/video/menu.hpp"
#include "setup/video/modes.hpp"
#include "setup/video/text_screen.hpp"

namespace orvex {
namespace {

// Returns the number that worked.
u16 settle_on_mode(u16 request) {
    u16 number = request == vmode_prompt ? ask_for_video_mode() : request;
    while (apply_video_mode(number) != 0) {
        printf("Undefined video mode number: %x\n", number);
        number = ask_for_video_mode();
    }
    return number;
}

// The place for whatever has to follow every mode set. Nothing does.
void post_mode_hook() {}

} // namespace

void select_video_mode() {
    heap_reset();
    store_text_state();
    save_screen();
    probe_video_drivers(false);

    loader_header& header = setup_boot_info.header;
    header.video_mode_request = settle_on_mode(header.video_mode_request);
    post_mode_hook();

    if (!graphics_active) {
        store_text_state();
        if (screen_needs_restore) {
            restore_screen();
        }
    }
}

} // namespace orvex

// The firmware's protocols.
#include "tests/uefi/firmware_model.hpp"

namespace orvex::rig {
namespace {

// Shared by the PCI devices and by those UGA screens that sit on PCI.
const guid_text pci_io = "4cf5b200-68b8-4ca5-9eec-b23e3f50029a";

const std::u16string second_disk_text = u"Disk(2)";
// The binary form of the text above. The path parser turns one into the other, and
// LocateDevicePath then finds the second volume by these bytes.
const bytes second_disk_path = path_node(1, 1, {0, 2});

// The last word is the scan line's length in pixels. It is 8 more than the width, so an image that
// takes the width for the stride gets a wrong answer. The nine words make the 0x24 bytes that
// add_display() reports as the size.
bytes mode_information(const graphics_mode& mode) {
    const auto [red, green, blue, reserved] = mode.masks;
    return packed(u32{0}, mode.width, mode.height, mode.format, red, green, blue, reserved,
                  mode.width + 8);
}

// For services of which only the recorded call matters.
u32 succeed(const service_call&) {
    return status::success;
}

} // namespace

// Needs the system table and the loaded image in place, since it writes into both. Many services
// keep references to elements of hardware, so its volumes, displays, screens and PCI devices must
// not be moved or resized afterwards.
void firmware_model::add_devices() {
    add_console();
    add_path_parser();
    add_volume(hardware.second_volume, second_disk_path);
    // The handle of the device that the image was loaded from. Without a boot volume it is a valid
    // handle that carries nothing, so asking it for a file system gives unsupported, not
    // invalid_parameter.
    write_as(loaded_image + 0x0c, hardware.boot_volume
                                      ? add_volume(*hardware.boot_volume, path_node(1, 1, {0, 1}))
                                      : add_handle({}));
    add_memory_attributes();
    add_initrd_offer();
    for (display& screen : hardware.displays) {
        add_display(screen);
    }
    for (const uga_screen& screen : hardware.uga_screens) {
        add_uga_screen(screen);
    }
    for (u32 number = 0; number < hardware.pci.size(); ++number) {
        add_pci_device(hardware.pci[number], number);
    }
    add_rng();
    add_tpm();
    // The table is a 32-bit length followed by the seed. It is a pool block, not firmware data, so
    // the image can free it, and release() then checks that the seed was wiped.
    if (const bytes& seed = hardware.earlier_seed; !seed.empty()) {
        set_config_table(seed_table, pool_copy(packed(static_cast<u32>(seed.size()), seed),
                                               memory_type::acpi_reclaim));
    }
}

void firmware_model::add_console() {
    const u32 output = add_service("OutputString", [this](auto& call) {
        for (const char16_t unit : read_utf16(call[1])) {
            // Carriage returns are dropped so that tests can compare plain lines. Other units are
            // cut to one byte, which keeps ASCII intact.
            console += unit != '\r' ? std::string(1, static_cast<char>(unit)) : "";
        }
        return status::success;
    });
    write_as(system_table + 0x2c, place_table(0x28, {{0x04, output}}));
    // The key event at 0x08 is an address of its own that is never entered in open_objects, so
    // closing it as if it were the image's own event throws.
    write_as(system_table + 0x24,
             place_table(0x0c, {{0x04, add_service("ReadKeyStroke", succeed)}, {0x08, place({})}}));
}

void firmware_model::add_memory_attributes() {
    if (!hardware.protects_memory) {
        return;
    }
    // Gives the same attributes for any range, even after a call to set or clear them, since those
    // two change nothing and are only recorded.
    const u32 get_attributes = add_service("GetMemoryAttributes", [this](auto& call) {
        store_bytes(call[5], packed(hardware.memory_attributes));
        return status::success;
    });
    add_handle({{"f4560cf6-40ec-4b4a-a192-bf1d57d0b189",
                 place(packed(get_attributes, add_service("SetMemoryAttributes", succeed),
                              add_service("ClearMemoryAttributes", succeed)))}});
}

void firmware_model::add_initrd_offer() {
    if (!hardware.offered_initrd) {
        return;
    }
    // The path must already be advanced to its end node, which LocateDevicePath does when it
    // matches the vendor node set below. Only the low byte of the boot policy counts, because a
    // BOOLEAN is one byte and the rest of its stack word may hold anything.
    const u32 load_file = add_service("LoadFile", [this](auto& call) {
        return read(call[1], 4) == end_of_path && static_cast<u8>(call[2]) == 0
                   ? store_if_room(call[3], call[4], *hardware.offered_initrd)
                   : status::invalid_parameter;
    });
    const u32 handle =
        add_handle({{"4006c0c1-fcb3-403e-996d-4a6c8724e06d", place(packed(load_file))}});
    device_paths_[handle] = path_node(4, 3, guid_bytes(initrd_table));
}

// Knows one device, and takes all else for a file path.
void firmware_model::add_path_parser() {
    const u32 convert = add_service("ConvertTextToDevicePath", [this](auto& call) {
        std::u16string text = read_utf16(call[0]);
        bytes path;
        if (text.starts_with(second_disk_text)) {
            path = second_disk_path;
            // The extra character is the separator: "Disk(2)/a" leaves "a". For "Disk(2)" alone
            // nothing is left, and the path gets no file node.
            text.erase(0, second_disk_text.size() + 1);
        }
        if (!text.empty()) {
            path = packed(path, path_node(4, 4, packed(utf16(text), u16{0})));
        }
        // The result is a pool block that the caller has to free.
        return pool_copy(packed(path, end_of_path));
    });
    add_handle({{"05c99a21-c70f-4ad2-8a5f-35df3343f51e", place_table(8, {{0x04, convert}})}});
}

u32 firmware_model::add_volume(const volume& files, const bytes& path) {
    // Opens for reading only: the 64-bit mode in words 3 and 4 must be 1 and the attributes in
    // words 5 and 6 must be 0. Names must match exactly, and any mismatch gives not_found.
    const u32 open = add_service("Open", [this, &files](auto& call) {
        use_object(call[0]);
        const auto file = files.find(read_utf16(call[2]));
        if (file == files.end() || call.wide(3) != 1 || call.wide(5) != 0) {
            return status::not_found;
        }
        store_word(call[1], open_file(file->second));
        return status::success;
    });
    const u32 close = add_service("Close", [this](auto& call) { return close_object(call[0]); });
    // Each call makes a new root object at a new address, so every root has to be closed by
    // itself, and use after closing is noticed.
    const u32 open_volume = add_service("OpenVolume", [open, close, this](auto& call) {
        store_word(call[1],
                   *open_objects.insert(place_table(0x30, {{0x08, open}, {0x0c, close}})).first);
        return status::success;
    });
    const u32 handle = add_handle(
        {{"964e5b22-6459-11d2-8e39-00a0c969723b", place_table(0x10, {{0x08, open_volume}})}});
    device_paths_[handle] = path;
    return handle;
}

u32 firmware_model::open_file(const bytes& contents) {
    // The position is shared because serve() calls a copy of the body, and a counter held in the
    // closure itself would be lost with that copy. Each open makes its own, so two handles to one
    // file advance separately.
    const auto position = std::make_shared<u32>(0);
    const u32 read_file = add_service("Read", [this, position, &contents](auto& call) {
        use_object(call[0]);
        // Never more than is left, so store_if_room() always finds room enough. Reads of 3 from a
        // file of 5 bytes give 3, 2 and then 0, and that 0 with success marks the end.
        const u32 count = std::min<u32>(read_as<u32>(call[1]), contents.size() - *position);
        const auto from = contents.begin() + std::exchange(*position, *position + count);
        return store_if_room(call[1], call[2], bytes(from, from + count));
    });
    // The reply is 8 + 8 + 576 = 592 bytes, with the file's size in the second field. A caller
    // with a smaller buffer gets buffer_too_small and the needed size.
    const u32 get_info = add_service("GetInfo", [this, &contents](auto& call) {
        use_object(call[0]);
        if (read_guid(*this, call[1]) != "09576e92-6d3f-11d2-8e39-00a0c969723b") {
            return status::unsupported;
        }
        // As long as it gets for a name of 255 characters.
        return store_if_room(call[2], call[3], packed(u64{592}, u64{contents.size()}, bytes(576)));
    });
    const u32 close = add_service("Close", [this](auto& call) { return close_object(call[0]); });
    return *open_objects
                .insert(place_table(0x30, {{0x0c, close}, {0x14, read_file}, {0x24, get_info}}))
                .first;
}

void firmware_model::add_display(display& screen) {
    const u32 mode = place(bytes(0x20));
    // Rewrites the mode block in place, because the protocol points to that fixed address. The
    // information block is placed anew each time, so an old pointer keeps showing the old mode.
    const auto show = [this, mode, &screen] {
        write(mode, packed(static_cast<u32>(screen.modes.size()), screen.current,
                           place(mode_information(screen.modes.at(screen.current))), u32{0x24},
                           screen.frame_buffer));
    };
    show();
    const u32 query_mode = add_service("QueryMode", [this, &screen](auto& call) {
        store_word(call[2], 0x24);
        // A pool block for the caller to free. A mode number beyond the list throws instead of
        // returning an error.
        store_word(call[3], pool_copy(mode_information(screen.modes.at(call[1]))));
        return status::success;
    });
    const u32 set_mode = add_service("SetMode", [show, &screen](auto& call) {
        screen.current = call[1];
        show();
        return status::success;
    });
    protocols carried = {{"9042a9de-23dc-4a38-96fb-7aded080516a",
                          place(packed(query_mode, set_mode, u32{0}, mode))}};
    // The protocol's presence is the whole message, so its interface is 0.
    if (screen.shows_console) {
        carried["d3b36f2c-d551-11d4-9a46-0090273fc14d"] = 0;
    }
    add_handle(carried);
}

void firmware_model::add_uga_screen(const uga_screen& screen) {
    const u32 get_mode = add_service("GetMode", [this, &screen](auto& call) {
        store_word(call[1], screen.width);
        store_word(call[2], screen.height);
        store_word(call[3], 16);
        store_word(call[4], 60);
        return status::success;
    });
    protocols carried = {{"982c298b-f4fa-41cb-b838-77aa688fb839", place(packed(get_mode))}};
    if (screen.on_pci) {
        // Marks the screen as a PCI device. All its slots are empty, so calling one would end in
        // the null page.
        carried[pci_io] = place_table(0x58, {});
    }
    add_handle(carried);
}

void firmware_model::add_pci_device(pci_device& device, u32 number) {
    // Width 1 means 16-bit units, and with a count of 1 it allows just one word per call.
    const auto is_one_word = [](const service_call& call) { return call[1] == 1 && call[3] == 1; };
    const u32 read_config = add_service("Pci.Read", [=, this, &device](auto& call) {
        const std::map<u32, u16> words = {{0x00, 0x1000 + number},
                                          {0x02, 0x2000 + number},
                                          {0x04, device.command},
                                          {0x0a, device.device_class}};
        // An offset outside the four listed words makes at() throw, so the image can't read
        // another register unnoticed.
        store_bytes(call[4], packed(words.at(call[2])));
        return is_one_word(call) ? status::success : status::invalid_parameter;
    });
    const u32 write_config = add_service("Pci.Write", [=, this, &device](auto& call) {
        device.command = read_as<u16>(call[4]);
        return is_one_word(call) && call[2] == 0x04 ? status::success : status::invalid_parameter;
    });
    const u32 get_location = add_service("GetLocation", [=, this, &device](auto& call) {
        store_word(call[1], 1);
        store_word(call[2], device.bus);
        store_word(call[3], number);
        store_word(call[4], 2);
        return status::success;
    });
    const u32 interface = place_table(0x58, {{0x18, read_config},
                                             {0x1c, write_config},
                                             {0x38, get_location},
                                             {0x50, device.rom.empty() ? 0 : place(device.rom)}});
    // The size is 64 bits wide and may differ from the real one, which lets a test claim an absurd
    // size for a small ROM.
    write_as(interface + 0x48, device.claimed_rom_size.value_or(device.rom.size()));
    // DisconnectController finds the device through this entry and changes it in hardware, where
    // tests look afterwards.
    pci_handles_[add_handle({{pci_io, interface}})] = &device;
}

void firmware_model::add_rng() {
    if (hardware.rng_output.empty()) {
        return;
    }
    const u32 get_rng = add_service("GetRNG", [this](auto& call) {
        // A null algorithm asks for the default and always works. A named one must be the raw
        // algorithm, and only if the platform has it.
        if (call[1] != 0 && (!hardware.rng_has_raw ||
                             read_guid(*this, call[1]) != "e43176d7-b6e8-4827-b784-7ffdc4b68561")) {
            return status::unsupported;
        }
        bytes output = hardware.rng_output;
        // Each call starts again from the first byte. A shorter request gets a prefix, and a
        // longer one is filled up with zeros.
        output.resize(call[2]);
        store_bytes(call[3], output);
        return status::success;
    });
    add_handle({{"3152bca5-eade-433d-862e-c01cdc291f44", place_table(8, {{0x04, get_rng}})}});
}

void firmware_model::add_tpm() {
    if (!hardware.tpm) {
        return;
    }
    const u32 get_event_log = add_service("GetEventLog", [this](auto& call) {
        const auto log = hardware.tpm->logs.find(call[1]);
        if (log == hardware.tpm->logs.end()) {
            return status::invalid_parameter;
        }
        const auto& [events, last_event] = log->second;
        const u32 first = place(events);
        store_bytes(call[2], packed(u64{first}));
        // Without a last event the address is 0. Otherwise it is the log's start plus the given
        // offset.
        store_bytes(call[3], packed(u64{last_event ? first + *last_event : 0}));
        store_bytes(call[4], {0});
        return status::success;
    });
    const u32 extend = add_service("HashLogExtendEvent", [this](auto& call) {
        // Flags must be 0, and so must the high words of the 64-bit address and length, which
        // can't be otherwise for data in 32-bit memory.
        if (call.wide(1) != 0 || call[4] != 0 || call[6] != 0) {
            return status::invalid_parameter;
        }
        check_access(call[3], call[5]);
        // The event's first word is its own size in bytes, so that many bytes are kept beside the
        // measured data.
        measurements.push_back({read(call[3], call[5]), read(call[7], read_as<u32>(call[7]))});
        return status::success;
    });
    add_handle({{"607f766c-7455-42be-930b-e4d76db2720f",
                 place_table(0x1c, {{0x04, get_event_log}, {0x08, extend}})}});
    // Installed only when there is content, so a test can also have a chip without this table.
    if (!hardware.tpm->final_events.empty()) {
        set_config_table("1e2ed096-30e2-4254-bd89-863bbef82325", place(hardware.tpm->final_events));
    }
}

} // namespace orvex::rig

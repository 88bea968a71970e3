// The firmware's core: calls, memory, handles and the two service tables.
#include "tests/uefi/firmware_model.hpp"

#include <algorithm>

#include "lib/align.hpp"
#include "mkimage/refusal.hpp"

namespace orvex::rig {
namespace {

// The model's memory. Each service is one RET instruction with a hook on it.
constexpr u32 return_address = 0x8000;
// A service's address is this plus its index, which leaves room for 0x1000 services. Every file
// opened takes three more.
constexpr u32 services_start = 0x10000;
constexpr u32 services_end = 0x11000;
constexpr u32 config_entries = 0x20000;
constexpr u32 data_start = 0x21000;
constexpr u32 stack_top = 0x100000 - 4; // UEFI promises no alignment beyond 4
constexpr u32 image_base = 0x123000;
// Blocks allocated for the image come from here. The arena ends at 0x1000000, the lowest address
// at which the kernel is placed, so the two never overlap.
constexpr u32 arena_start = 0x800000;
constexpr u32 arena_end = 0x1000000;
constexpr u32 memory_size = 0x20000000;

constexpr u8 ret = 0xc3;
constexpr u8 hlt = 0xf4;
// Fills memory that real firmware would not clear, so an image that relies on zeros there
// misbehaves visibly.
constexpr u8 junk = 0xaa;
// Longer than the 40 bytes of a descriptor's known fields, so the image must step by the size that
// GetMemoryMap reports.
constexpr u32 descriptor_stride = 56;

// A name that is not listed makes at() throw, so the image can't ask for another variable
// unnoticed.
const std::map<std::u16string, guid_text> variable_vendors = {
    {u"SecureBoot", global_variables},
    {u"SetupMode", global_variables},
    {u"MokSBStateRT", "605dab50-e046-4300-abb6-3dd810dd8b23"},
    {u"RandomSeed", seed_table},
};

void require(bool condition, const std::string& complaint) {
    if (!condition) {
        throw std::runtime_error("the image " + complaint);
    }
}

} // namespace

firmware_model::firmware_model(platform description)
    : emulator(UC_MODE_32, memory_size), hardware(std::move(description)), next_data_(data_start),
      next_block_(arena_start) {
    // The order matters from here on: the stubs and their hook come first, then the system table,
    // then the loaded image, and last the devices, which write into both structures.
    write(services_start, bytes(services_end - services_start, ret));
    on_code(services_start, services_end, [this](u32 address) { serve(address); });
    guard_memory();

    system_table = place_table(0x48, {{0x00, 0x20494249},
                                      {0x04, 0x54535953},
                                      {0x38, make_runtime_services()},
                                      {0x3c, make_boot_services()},
                                      {0x44, config_entries}});

    // The options have no NUL and no alignment, and end where readable memory does.
    const u32 options = pool_copy(packed(u8{0}, hardware.load_options)) + 1;
    // The size is in bytes. For "quiet" it is 10: the block has 11 bytes, the text starts at its
    // second, and reading one byte past the text throws.
    loaded_image = place_table(0x40, {{0x18, hardware.load_options.size()}, {0x1c, options}});
    image_handle_ = add_handle({{"5b1b31a1-9562-11d2-8e3f-00a0c969723b", loaded_image}});
    add_devices();

    // Copied after the platform is set up, so a seed stays watched even when the image has deleted
    // its variable. Empty ones must go, since release() takes the first and last 8 bytes of each;
    // a seed must therefore have at least 8.
    secrets_ = {hardware.rng_output, hardware.earlier_seed};
    if (hardware.variables.contains(u"RandomSeed")) {
        secrets_.push_back(hardware.variables.at(u"RandomSeed").value);
    }
    std::erase(secrets_, bytes());
}

// Loads the image as a flat copy of the file, runs it from its entry point and tells from the
// final EIP how it ended. Flags, calls and allocations are not reset, so a model serves for one
// boot.
ending firmware_model::boot(const image& file) {
    const auto field = [&](u32 offset) { return load<u32>(&file.contents.at(offset)); };
    const u32 pe = field(0x3c);
    // The section table follows the optional header, whose size is the 16-bit field at pe + 0x14.
    // Skipping two entries of 40 bytes reaches the third, and the word at its offset 12 is its
    // address in memory.
    const u32 data_section = pe + 0x18 + (field(pe + 0x14) & 0xffff) + 2 * 40;
    const u32 image_end = image_base + field(pe + 0x50);

    // Junk goes in first, so memory that the image has beyond the end of its file is not zero at
    // entry.
    write(image_base, bytes(image_end - image_base, junk));
    write(image_base, file.contents);
    // Everything below the third section counts as code, and a write to it by the image throws.
    on_memory_write(image_base, image_base + field(data_section + 12), [](u32 address, u32) {
        require(false, "wrote to its own code at " + hex(address));
    });

    write_as(return_address, hlt);
    write(stack_top - 0x4000, bytes(0x4000, junk));
    // The stack as a plain call leaves it: the return address on top, then the two arguments of a
    // UEFI entry point.
    write(stack_top - 12, packed(return_address, image_handle_, system_table));
    set(UC_X86_REG_ESP, stack_top - 12);
    run(image_base + field(pe + 0x28));

    const u32 eip = get(UC_X86_REG_EIP);
    // Tested first, because Exit stops the run inside a service, where EIP tells nothing about the
    // ending.
    if (has_exited_) {
        return ending::exited;
    }
    // The HLT is one byte long, so after it EIP is 0x8001.
    if (eip == return_address + 1) {
        exit_status = get(UC_X86_REG_EAX);
        return ending::returned;
    }
    // A stop inside the image is its own halt. One anywhere else is taken for the kernel's.
    return eip >= image_base && eip < image_end ? ending::halted : ending::entered_kernel;
}

void firmware_model::fail(const std::string& service, u32 status) {
    // Applies to every later call of the service. The calls are still recorded, but the service's
    // body does not run.
    intercept([=](const service_call& call) {
        return call.name == service ? std::optional(status) : std::nullopt;
    });
}

std::vector<service_call> firmware_model::calls_of(const std::string& service) const {
    std::vector<service_call> found = calls;
    std::erase_if(found, [&](const service_call& call) { return call.name != service; });
    return found;
}

u32 firmware_model::add_service(const std::string& name, service body) {
    services_.emplace_back(name, std::move(body));
    // Names need not be unique, as each file has its own Read and Close. The address alone selects
    // the body.
    return services_start + services_.size() - 1;
}

void firmware_model::serve(u32 address) {
    // A copy, not a reference: Open adds services while its own body runs, and the vector may then
    // move its elements.
    const auto [name, body] = services_.at(address - services_start);
    // The hook runs before the RET, so the return address is still at ESP and the arguments start
    // at ESP + 4. Eight words are always read, however many the service takes.
    const service_call call{name, read_as<std::array<u32, 8>>(get(UC_X86_REG_ESP) + 4)};
    // Recorded ahead of the checks and interceptors, so a hook that counts calls includes the
    // present one.
    calls.push_back(call);

    // After a first refusal the image may fetch a fresh map and try again, but do nothing else.
    // After success every call throws.
    const bool serves_the_exit = name == "GetMemoryMap" || name == "ExitBootServices";
    require(!services_are_gone && (!exit_has_begun || serves_the_exit),
            "called " + name + " after ExitBootServices");
    exit_has_begun |= name == "ExitBootServices";

    std::optional<u32> answer;
    for (const interceptor& hook : interceptors_) {
        // The first interceptor with an answer wins, and later ones are not even called. The
        // service's body runs only if none answers. Afterwards ECX and EDX are spoiled, as the
        // calling convention allows.
        answer = answer ? answer : hook(call);
    }
    set(UC_X86_REG_EAX, answer ? *answer : body(call));
    set(UC_X86_REG_ECX, 0xdeadbeef);
    set(UC_X86_REG_EDX, 0xdeadbeef);
}

// In the firmware's own memory.
u32 firmware_model::place(const bytes& contents) {
    const u32 address = next_data_;
    write(address, contents);
    // The extra byte gives even empty contents an address of their own, which add_handle() and
    // CreateEvent rely on: 0 bytes take 8, and 8 bytes take 16.
    next_data_ += align_up<u32>(contents.size() + 1, 8);
    return address;
}

// A slot that is not filled holds 0, and calling that fails the boot.
u32 firmware_model::place_table(u32 size, const std::map<u32, u32>& words) {
    const u32 table = place(bytes(size));
    for (const auto& [offset, value] : words) {
        write_as(table + offset, value);
    }
    return table;
}

u32 firmware_model::add_handle(const protocols& carried) {
    // A handle is a unique address with nothing stored there. It matters only as a key.
    const u32 handle = place({});
    handles_[handle] = carried;
    return handle;
}

void firmware_model::guard_memory() {
    // Catches the image's own accesses. The model's go around these hooks, so services that touch
    // the caller's buffers call check_access() themselves.
    const auto check = [this](u32 address, u32 size) { check_access(address, size); };
    for (const auto& [start, end] : {std::pair{0U, page_size}, {arena_start, arena_end}}) {
        on_memory_read(start, end, check);
        on_memory_write(start, end, check);
    }
    on_code(0, page_size, [](u32) { require(false, "called a null pointer"); });
}

void firmware_model::check_access(u32 address, u32 size) {
    if (address >= page_size && (address < arena_start || address >= arena_end)) {
        return;
    }
    // Blocks do not overlap, so only the last one that starts at or below the address can hold it.
    // In a block of 11 bytes at 0x800000, one byte at 0x80000a passes and two throw. The null page
    // takes the same way, with no block to be found there.
    auto above = allocations.upper_bound(address);
    if (above == allocations.begin() || address + size > (--above)->first + above->second.size) {
        require(false, "used " + hex(address) + ", which is not allocated");
    }
}

void firmware_model::store_bytes(u32 address, const bytes& contents) {
    if (!contents.empty()) {
        check_access(address, contents.size());
        write(address, contents);
    }
}

// The way of every service that fills a buffer of the caller's.
u32 firmware_model::store_if_room(u32 size_address, u32 buffer, const bytes& contents) {
    // The needed size is stored even on refusal, so the caller can ask with 0, allocate and ask
    // again. On success the whole room that the caller claims must be allocated, not just the part
    // that gets filled. Empty contents with no room need no buffer.
    const u32 room = read_as<u32>(size_address);
    store_word(size_address, contents.size());
    if (room < contents.size()) {
        return status::buffer_too_small;
    }
    if (room != 0) {
        check_access(buffer, room);
    }
    store_bytes(buffer, contents);
    return status::success;
}

std::u16string firmware_model::read_utf16(u32 address) {
    std::u16string text;
    for (; read_as<char16_t>(address) != 0; address += 2) {
        text += read_as<char16_t>(address);
    }
    return text;
}

// No address is given out twice, and a gap follows each block.
u32 firmware_model::allocate(const block& wanted) {
    const u32 address = align_up(next_block_, wanted.is_pool ? 8 : page_size);
    if (wanted.size > arena_end - address - page_size) {
        return 0;
    }
    // The gap makes an overrun land outside any block, where check_access() throws. After a pool
    // block of 11 bytes at 0x800000, the next pool block is at 0x800050 and the next page block at
    // 0x801000.
    next_block_ = address + wanted.size + 64;
    write(address, bytes(wanted.size, junk));
    allocations[address] = wanted;
    // Each allocation makes an earlier memory map stale, so one made between GetMemoryMap and
    // ExitBootServices gets the exit refused.
    ++map_key_;
    return address;
}

u32 firmware_model::pool_copy(const bytes& contents, u32 type) {
    // Goes through allocate(), so the block is guarded and the image can free it, unlike data from
    // place().
    const u32 address = allocate({static_cast<u32>(contents.size()), type, true});
    write(address, contents);
    return address;
}

u32 firmware_model::release(u32 address, bool is_pool, u32 pages) {
    const auto found = allocations.find(address);
    // A block must be freed the way it was allocated, by its first address, and pages with their
    // exact count. A second free throws too, as the entry is gone by then.
    require(found != allocations.end() && found->second.is_pool == is_pool &&
                (is_pool || found->second.size == pages * page_size),
            "freed " + hex(address) + ", which is not such a block");
    const bytes contents = read(address, found->second.size);
    for (const bytes& secret : secrets_) {
        // Looks for either end of each seed, so wiping only a part of it is noticed as well.
        require(!contains(contents, std::span(secret).first(8)) &&
                    !contains(contents, std::span(secret).last(8)),
                "left a seed in freed memory");
    }
    allocations.erase(found);
    ++map_key_;
    return status::success;
}

void firmware_model::use_object(u32 object) const {
    require(open_objects.contains(object), "used a file or event that is not open");
}

u32 firmware_model::close_object(u32 object) {
    // Makes a second close throw. Addresses from place() are never used again, so a stale handle
    // can't match a newer object.
    use_object(object);
    open_objects.erase(object);
    return status::success;
}

void firmware_model::set_config_table(const guid_text& vendor, u32 table) {
    config_tables_[vendor] = table;
    // A table address of 0 removes the entry, as InstallConfigurationTable requires for a null
    // table.
    std::erase_if(config_tables_, [](const auto& entry) { return entry.second == 0; });
    bytes entries;
    for (const auto& [name, address] : config_tables_) {
        entries = packed(entries, guid_bytes(name), address);
    }
    // The array stays at one fixed address, to which the system table points. Entries left over
    // after a removal lie beyond the count stored next.
    write(config_entries, entries);
    write_as<u32>(system_table + 0x40, config_tables_.size());
    ++map_key_;
}

u32 firmware_model::allocate_pages(const service_call& call) {
    constexpr u32 at_address = 2;
    const block wanted{call[2] * page_size, call[1], false};
    u64 address = read_as<u64>(call[3]);
    if (call[0] != at_address) {
        // For the types other than 2, the value passed in is the highest address that the block's
        // last byte may have.
        const u64 highest = address;
        // Fewer than 0x20000 pages keep the size in bytes within 32 bits.
        address = call[2] < memory_size / page_size ? allocate(wanted) : 0;
        if (address == 0 || address + wanted.size - 1 > highest) {
            return status::out_of_resources;
        }
    } else if (std::ranges::none_of(hardware.memory, [&](const descriptor& range) {
                   // A fixed address is granted only if the whole block fits into one conventional
                   // range, so a kernel can't be placed across two.
                   return range.type == memory_type::conventional && range.start <= address &&
                          address + wanted.size <= range.start + range.length;
               })) {
        return status::not_found;
    }
    allocations[address] = wanted;
    store_bytes(call[3], packed(address));
    return status::success;
}

u32 firmware_model::get_memory_map(const service_call& call) {
    bytes map;
    for (const descriptor& range : hardware.memory) {
        // 40 bytes of known fields and 16 of junk make up the stride. Lengths become pages:
        // 0x400000 is reported as 0x400.
        const bytes entry =
            packed(range.type, u32{0}, range.start, u64{0}, range.length / page_size,
                   range.attributes, bytes(descriptor_stride - 40, junk));
        map.insert(map.end(), entry.begin(), entry.end());
    }
    // Key, stride and version are stored even if the buffer turns out too small, so a first call
    // with no room can learn the stride.
    store_word(call[2], map_key_);
    store_word(call[3], descriptor_stride);
    store_word(call[4], 1);
    return store_if_room(call[0], call[1], map);
}

u32 firmware_model::exit_boot_services(const service_call& call) {
    // The late ranges are taken out as they are added, so they spoil the key only once. The first
    // exit is refused as stale, and a second with a fresh key succeeds.
    for (const descriptor& range : std::exchange(hardware.late_memory, {})) {
        hardware.memory.push_back(range);
        ++map_key_;
    }
    services_are_gone = call[0] == image_handle_ && call[1] == map_key_;
    return services_are_gone ? status::success : status::invalid_parameter;
}

u32 firmware_model::handle_protocol(u32 handle, const guid_text& protocol, u32 answer) {
    // An unknown handle and a known one without the protocol get different errors. Testing first
    // also keeps the lookups below from adding entries.
    if (!handles_.contains(handle)) {
        return status::invalid_parameter;
    }
    if (!handles_[handle].contains(protocol)) {
        return status::unsupported;
    }
    store_word(answer, handles_[handle][protocol]);
    return status::success;
}

bytes firmware_model::handles_with(const guid_text& protocol) const {
    bytes found;
    for (const auto& [handle, carried] : handles_) {
        found = carried.contains(protocol) ? packed(found, handle) : found;
    }
    return found;
}

u32 firmware_model::locate_device_path(const service_call& call) {
    const u32 path = read_as<u32>(call[1]);
    check_access(path, 4);
    // Takes a handle whose path is a prefix of the given one and moves the caller's pointer past
    // it. For the initrd offer it then points at the end node, which LoadFile insists on.
    for (const auto& [handle, prefix] : device_paths_) {
        if (handles_[handle].contains(read_guid(*this, call[0])) &&
            read(path, prefix.size()) == prefix) {
            store_word(call[1], path + prefix.size());
            store_word(call[2], handle);
            return status::success;
        }
    }
    return status::not_found;
}

u32 firmware_model::make_boot_services() {
    // Slots that stay 0 are services that the image has no business calling.
    const u32 table = place_table(0xc8, {});
    const auto offer = [&](u32 offset, const char* name, service body) {
        write_as(table + offset, add_service(name, std::move(body)));
    };
    offer(0x20, "AllocatePages", [this](auto& call) { return allocate_pages(call); });
    offer(0x24, "FreePages", [this](auto& call) { return release(call[0], false, call[2]); });
    offer(0x28, "GetMemoryMap", [this](auto& call) { return get_memory_map(call); });
    offer(0x2c, "AllocatePool", [this](auto& call) {
        const u32 address = allocate({call[1], call[0], true});
        // Stores 0 when the arena is full, along with the error.
        store_word(call[2], address);
        return address != 0 ? status::success : status::out_of_resources;
    });
    offer(0x30, "FreePool", [this](auto& call) { return release(call[0], true); });
    offer(0x34, "CreateEvent", [this](auto& call) {
        store_word(call[4], *open_objects.insert(place({})).first);
        // Only timer events are accepted.
        return call[0] == 0x80000000 ? status::success : status::invalid_parameter;
    });
    offer(0x38, "SetTimer", [this](auto& call) {
        use_object(call[0]);
        return status::success;
    });
    offer(0x3c, "WaitForEvent", [this](auto& call) {
        // The second event in the caller's list must be one that is still open, and it stands for
        // the timer. The answer comes at once: index 0 for a pressed key, 1 for the timer running
        // out.
        use_object(read_as<u32>(call[1] + 4));
        store_word(call[2], hardware.key_is_pressed ? 0 : 1);
        return status::success;
    });
    offer(0x44, "CloseEvent", [this](auto& call) { return close_object(call[0]); });
    offer(0x58, "HandleProtocol", [this](auto& call) {
        return handle_protocol(call[0], read_guid(*this, call[1]), call[2]);
    });
    offer(0x64, "LocateHandle", [this](auto& call) {
        const bytes found = handles_with(read_guid(*this, call[1]));
        // Nothing found is an error of its own, not a success with a size of 0.
        return found.empty() ? status::not_found : store_if_room(call[3], call[4], found);
    });
    offer(0x68, "LocateDevicePath", [this](auto& call) { return locate_device_path(call); });
    offer(0x6c, "InstallConfigurationTable", [this](auto& call) {
        set_config_table(read_guid(*this, call[0]), call[1]);
        return status::success;
    });
    offer(0x78, "Exit", [this](auto& call) {
        require(call[0] == image_handle_ && call[2] == 0 && call[3] == 0, "called Exit wrongly");
        for (const auto& entry : config_tables_) {
            check_access(entry.second, 1); // the tables outlive the image
        }
        has_exited_ = true;
        exit_status = call[1];
        // Exit does not return to the image, so the run ends here. boot() learns of it from the
        // flag set above.
        stop();
        return status::success;
    });
    offer(0x80, "ExitBootServices", [this](auto& call) { return exit_boot_services(call); });
    offer(0x88, "Stall", [](auto&) { return status::success; });
    offer(0x94, "DisconnectController", [this](auto& call) {
        // Only a call without a driver or a child disconnects the whole controller. A handle that
        // is not a PCI device makes at() throw.
        pci_handles_.at(call[0])->connected = call[1] != 0 || call[2] != 0;
        return status::success;
    });
    offer(0xac, "LocateProtocol", [this](auto& call) {
        const guid_text protocol = read_guid(*this, call[0]);
        const bytes found = handles_with(protocol);
        // Where several handles carry the protocol, the first one found answers.
        return found.empty() ? status::not_found
                             : handle_protocol(load<u32>(found.data()), protocol, call[2]);
    });
    return table;
}

u32 firmware_model::make_runtime_services() {
    const auto find = [this](const service_call& call) {
        const std::u16string name = read_utf16(call[0]);
        // A variable is known by its name and vendor together, so the right name under a wrong
        // vendor counts as a mistake of the image.
        require(variable_vendors.at(name) == read_guid(*this, call[1]), "named the wrong vendor");
        return hardware.variables.find(name);
    };
    const auto get_variable = [find, this](const service_call& call) {
        const auto found = find(call);
        if (found == hardware.variables.end()) {
            return status::not_found;
        }
        // The attributes are optional, and a null pointer means that the caller does not want
        // them.
        if (call[2] != 0) {
            store_word(call[2], found->second.attributes);
        }
        return store_if_room(call[3], call[4], found->second.value);
    };
    const auto set_variable = [find, this](const service_call& call) {
        // No attributes and a size of 0 mean deletion, the one change to variables that the image
        // may make.
        require(call[2] == 0 && call[3] == 0, "wrote a variable");
        hardware.variables.erase(find(call));
        return status::success;
    };
    return place_table(0x50, {{0x30, add_service("GetVariable", get_variable)},
                              {0x38, add_service("SetVariable", set_variable)}});
}

} // namespace orvex::rig

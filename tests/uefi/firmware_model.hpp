// 32-bit UEFI firmware for an image in Unicorn. It knows the interface only as plain offsets and
// GUID texts, so it shares no declaration, and no mistake, with the stub.
//
// It is stricter than real firmware. A boot throws if the image writes to its own code, touches
// page 0 or any byte that is not allocated, frees wrongly, leaves a seed in memory that it frees,
// uses a closed file or event, or calls a service that is gone.
#pragma once

#include <set>

#include "tests/rig/emulator.hpp"
#include "tests/rig/image.hpp"
#include "tests/uefi/handoff.hpp"
#include "tests/uefi/platform.hpp"

namespace orvex::rig {

struct service_call {
    std::string name;
    std::array<u32, 8> slots;

    u32 operator[](u32 slot) const { return slots.at(slot); }
    u64 wide(u32 slot) const { return slots.at(slot) | u64{slots.at(slot + 1)} << 32; }
};

struct measurement {
    bytes data;
    bytes event;
};

enum class ending { entered_kernel, exited, returned, halted };

class firmware_model : public emulator {
public:
    explicit firmware_model(platform description);

    ending boot(const image& file);

    // Runs before each call. An answer replaces the service.
    using interceptor = std::function<std::optional<u32>(const service_call&)>;
    void intercept(interceptor hook) { interceptors_.push_back(std::move(hook)); }
    void fail(const std::string& service, u32 status);

    std::vector<service_call> calls_of(const std::string& service) const;

    struct block {
        u32 size;
        u32 type;
        bool is_pool;
    };

    platform hardware;
    u32 system_table;
    u32 loaded_image;

    std::vector<service_call> calls;
    std::string console; // ASCII, without its carriage returns
    u32 exit_status = 0; // given to Exit, or returned
    std::map<u32, block> allocations;
    std::set<u32> open_objects; // files and events
    std::vector<measurement> measurements;
    bool exit_has_begun = false;
    bool services_are_gone = false;

private:
    using service = std::function<u32(const service_call&)>;
    using protocols = std::map<guid_text, u32>;

    // firmware_model.cpp
    u32 add_service(const std::string& name, service body);
    void serve(u32 address);
    u32 place(const bytes& contents);
    u32 place_table(u32 size, const std::map<u32, u32>& words);
    u32 add_handle(const protocols& carried);
    void guard_memory();
    void check_access(u32 address, u32 size);
    void store_bytes(u32 address, const bytes& contents);
    void store_word(u32 address, u32 value) { store_bytes(address, packed(value)); }
    u32 store_if_room(u32 size_address, u32 buffer, const bytes& contents);
    std::u16string read_utf16(u32 address);
    u32 allocate(const block& wanted);
    u32 pool_copy(const bytes& contents, u32 type = memory_type::boot_services_data);
    u32 release(u32 address, bool is_pool, u32 pages = 0);
    void use_object(u32 object) const;
    u32 close_object(u32 object);
    void set_config_table(const guid_text& vendor, u32 table);
    u32 allocate_pages(const service_call& call);
    u32 get_memory_map(const service_call& call);
    u32 exit_boot_services(const service_call& call);
    u32 handle_protocol(u32 handle, const guid_text& protocol, u32 answer);
    bytes handles_with(const guid_text& protocol) const;
    u32 locate_device_path(const service_call& call);
    u32 make_boot_services();
    u32 make_runtime_services();

    // firmware_devices.cpp
    void add_devices();
    void add_console();
    void add_memory_attributes();
    void add_initrd_offer();
    void add_path_parser();
    u32 add_volume(const volume& files, const bytes& path);
    u32 open_file(const bytes& contents);
    void add_display(display& screen);
    void add_uga_screen(const uga_screen& screen);
    void add_pci_device(pci_device& device, u32 number);
    void add_rng();
    void add_tpm();

    std::vector<std::pair<std::string, service>> services_;
    std::vector<interceptor> interceptors_;
    std::map<u32, protocols> handles_;
    std::map<u32, bytes> device_paths_; // by handle, without the end node
    std::map<u32, pci_device*> pci_handles_;
    std::map<guid_text, u32> config_tables_;
    std::vector<bytes> secrets_;
    u32 image_handle_;
    u32 next_data_;
    u32 next_block_;
    u32 map_key_ = 1;
    bool has_exited_ = false;
};

} // namespace orvex::rig

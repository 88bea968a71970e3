#include "uefi/file_loader.hpp"

#include <algorithm>

#include "lib/memory.hpp"
#include "uefi/abi/file.hpp"
#include "uefi/byte_reader.hpp"
#include "uefi/command_line.hpp"
#include "uefi/log.hpp"
#include "uefi/options/load_options.hpp"
#include "uefi/options/options.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/pages.hpp"
#include "uefi/services/pool.hpp"

namespace orvex {
namespace {

// Not all firmware copes with one large read.
constexpr u32 read_chunk_size = 0x100000;

EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* device_path_from_text_cache;

// An open file or volume, which closes itself.
class open_file {
public:
    open_file() = default;
    open_file(const open_file&) = delete;
    open_file& operator=(const open_file&) = delete;
    ~open_file() {
        if (file_ != nullptr) {
            file_->Close(file_);
        }
    }

    EFI_STATUS open_volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fs_proto) {
        const EFI_STATUS status = fs_proto->OpenVolume(fs_proto, &file_);
        if (failed(status)) {
            file_ = nullptr;
            stub_log(STUB_ERROR "Failed to open volume\n");
        }
        return status;
    }

    EFI_STATUS open(const open_file& volume, const char16_t* name) {
        const EFI_STATUS status =
            volume.file_->Open(volume.file_, &file_, name, EFI_FILE_MODE_READ, 0);
        if (failed(status)) {
            file_ = nullptr;
            stub_log(STUB_ERROR "Failed to open file: %ls\n", name);
        }
        return status;
    }

    EFI_STATUS get_size(u64& size) const {
        struct {
            EFI_FILE_INFO info;
            file_name name;
        } answer;
        u32 room = sizeof answer;
        EFI_STATUS status = file_->GetInfo(file_, &EFI_FILE_INFO_ID, &room, &answer);
        if (!failed(status) && (answer.info.Attribute & EFI_FILE_DIRECTORY) != 0) {
            status = EFI_LOAD_ERROR; // reading it would give its listing
        }
        if (failed(status)) {
            stub_log(STUB_ERROR "Failed to get file info\n");
        } else {
            size = answer.info.FileSize;
        }
        return status;
    }

    EFI_STATUS read(u8* buffer, u32 size) const {
        while (size != 0) {
            u32 count = no_chunked_reads ? size : std::min(size, read_chunk_size);
            const EFI_STATUS status = file_->Read(file_, &count, buffer);
            if (failed(status) || count == 0 || count > size) {
                stub_log(STUB_ERROR "Failed to read file\n");
                return failed(status) ? status : EFI_LOAD_ERROR;
            }
            buffer += count;
            size -= count;
        }
        return EFI_SUCCESS;
    }

private:
    EFI_FILE_PROTOCOL* file_ = nullptr;
};

// The pages that the files are gathered in.
struct file_block {
    u32 preferred_limit;
    u32 hard_limit;
    u32 base = 0;
    u32 size = 0;

    // Moves what it holds if that takes more pages.
    EFI_STATUS grow_to(u32 new_size) {
        if (pages_for(new_size) > pages_for(size)) {
            u32 new_base;
            if (const EFI_STATUS status = allocate(new_size, new_base); failed(status)) {
                stub_log(STUB_ERROR "Failed to allocate memory for files\n");
                return status;
            }
            memcpy(pointer_to<u8>(new_base), pointer_to<u8>(base), size);
            release_pages(size, base);
            base = new_base;
        }
        size = new_size;
        return EFI_SUCCESS;
    }

    EFI_STATUS allocate(u32 bytes, u32& address) const {
        if (preferred_limit < hard_limit) {
            const EFI_STATUS status = alloc_pages_below(bytes, address, preferred_limit);
            if (status != EFI_OUT_OF_RESOURCES) {
                return status;
            }
        }
        return alloc_pages_below(bytes, address, hard_limit);
    }
};

// The path in a pool block, or null.
EFI_DEVICE_PATH_PROTOCOL* device_path_from_text(const char16_t* text) {
    if (device_path_from_text_cache == nullptr &&
        failed(locate_protocol(device_path_from_text_cache))) {
        return nullptr;
    }
    return device_path_from_text_cache->ConvertTextToDevicePath(text);
}

bool take_name_from_node(const EFI_DEVICE_PATH_PROTOCOL& node, file_name& name) {
    if (node.Type != MEDIA_DEVICE_PATH || node.SubType != MEDIA_FILEPATH_DP) {
        stub_log(STUB_WARNING "Unexpected device path node type: (%x, %x)\n", node.Type,
                 node.SubType);
        return false;
    }
    byte_reader text({reinterpret_cast<const u8*>(&node), node.Length});
    text.skip(sizeof node);
    for (char16_t& unit : name) {
        if (!text.take(unit) || unit == 0) {
            unit = 0;
            return true;
        }
    }
    stub_log(STUB_ERROR "File path is too long\n");
    return false;
}

// For a name that begins with a device path: opens that device, and leaves the rest of the name.
EFI_STATUS open_named_volume(file_name& name, open_file& volume) {
    const pool_block path(device_path_from_text(name));
    const EFI_DEVICE_PATH_PROTOCOL* rest = path.get();
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fs_proto;
    if (rest == nullptr || failed(protocol_on_path(rest, fs_proto))) {
        return EFI_NOT_FOUND;
    }
    return take_name_from_node(*rest, name) ? volume.open_volume(fs_proto) : EFI_LOAD_ERROR;
}

EFI_STATUS open_volume_for(file_name& name, EFI_HANDLE image_device, open_file& volume) {
    EFI_STATUS status = open_named_volume(name, volume);
    if (status != EFI_NOT_FOUND && status != EFI_UNSUPPORTED) {
        return status;
    }
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* fs_proto;
    status = handle_protocol(image_device, fs_proto);
    if (failed(status)) {
        stub_log(STUB_ERROR "Failed to handle fs_proto\n");
        return status;
    }
    return volume.open_volume(fs_proto);
}

EFI_STATUS append_contents(const open_file& file, file_block& block) {
    u64 size;
    if (const EFI_STATUS status = file.get_size(size); failed(status)) {
        return status;
    }
    const u32 offset = block.size;
    if (size > UINT32_MAX - offset) {
        stub_log(STUB_ERROR "Files must total less than 4 GiB\n");
        return EFI_BAD_BUFFER_SIZE;
    }
    const EFI_STATUS status = block.grow_to(offset + size);
    return failed(status) ? status : file.read(pointer_to<u8>(block.base + offset), size);
}

EFI_STATUS append_file(file_name& name, EFI_HANDLE image_device, file_block& block) {
    open_file volume;
    if (const EFI_STATUS status = open_volume_for(name, image_device, volume); failed(status)) {
        return status;
    }
    for (char16_t* unit = name; *unit != 0; ++unit) {
        *unit = *unit == u'/' ? u'\\' : *unit;
    }
    open_file file;
    const EFI_STATUS status = file.open(volume, name);
    return failed(status) ? status : append_contents(file, block);
}

} // namespace

EFI_STATUS load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL& image, const char16_t* option,
                                  u32 option_bytes, u32 preferred_limit, u32 hard_limit, u32* base,
                                  u32* size) {
    if (base == nullptr || size == nullptr) {
        return EFI_INVALID_PARAMETER;
    }
    std::span<const u8> text = load_options_of(image);
    unwrap_load_option(text);

    file_block block{preferred_limit, hard_limit};
    for (file_name name; take_file_name(text, option, option_bytes, name);) {
        if (const EFI_STATUS status = append_file(name, image.DeviceHandle, block);
            failed(status)) {
            release_pages(block.size, block.base);
            return status;
        }
    }
    *base = block.base;
    *size = block.size;
    return block.size == 0 ? EFI_NOT_READY : EFI_SUCCESS;
}

} // namespace orvex

#include "uefi/initrd.hpp"

#include "uefi/abi/file.hpp"
#include "uefi/file_loader.hpp"
#include "uefi/log.hpp"
#include "uefi/options/options.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/pages.hpp"
#include "uefi/services/pool.hpp"
#include "uefi/tpm/measurement.hpp"

namespace orvex {
namespace {

constexpr struct {
    EFI_DEVICE_PATH_PROTOCOL vendor_node{MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP,
                                         sizeof(EFI_DEVICE_PATH_PROTOCOL) + sizeof(guid)};
    guid vendor = ORVEX_EFI_INITRD_MEDIA_GUID;
    EFI_DEVICE_PATH_PROTOCOL end_node{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE,
                                      sizeof(EFI_DEVICE_PATH_PROTOCOL)};
} initrd_media_device_path;
static_assert(sizeof initrd_media_device_path == 24);

// The status of a source that has no initrd to give, which is no failure of the boot.
constexpr EFI_STATUS no_initrd = EFI_NOT_READY;

struct loader_offer {
    const EFI_DEVICE_PATH_PROTOCOL* path = &initrd_media_device_path.vendor_node;
    EFI_LOAD_FILE2_PROTOCOL* source = nullptr; // null: the loader offers none
};

EFI_STATUS load_from_loader(loader_offer& offer, u32 limit, initrd_table_record& initrd) {
    if (const EFI_STATUS status = protocol_on_path(offer.path, offer.source); failed(status)) {
        return status;
    }
    const auto load_file = [&](void* buffer) {
        return offer.source->LoadFile(offer.source, offer.path, false, &initrd.initrd_length,
                                      buffer);
    };

    initrd.initrd_length = 0;
    if (load_file(nullptr) != EFI_BUFFER_TOO_SMALL) {
        return EFI_LOAD_ERROR;
    }
    const u32 room = initrd.initrd_length;
    if (const EFI_STATUS status = alloc_pages_below(room, initrd.initrd_base, limit);
        failed(status)) {
        return status;
    }
    if (failed(load_file(pointer_to<void>(initrd.initrd_base)))) {
        release_pages(room, initrd.initrd_base);
        return EFI_LOAD_ERROR;
    }

    stub_log(STUB_INFO "Loaded initrd from ORVEX_EFI_INITRD_MEDIA_GUID device path\n");
    if (initrd.initrd_length != 0 &&
        !failed(tpm_measure_buffer(initrd.initrd_base, initrd.initrd_length, measured::initrd))) {
        stub_log(STUB_INFO "Measured initrd data into PCR 9\n");
    }
    return EFI_SUCCESS;
}

EFI_STATUS load_from_files(const EFI_LOADED_IMAGE_PROTOCOL* image, u32 preferred_limit,
                           u32 hard_limit, initrd_table_record& initrd) {
    static constexpr char16_t option[] = u"initrd=";
    if (image == nullptr) {
        return no_initrd;
    }
    const EFI_STATUS status =
        load_files_from_option(*image, option, sizeof option - sizeof(char16_t), preferred_limit,
                               hard_limit, &initrd.initrd_base, &initrd.initrd_length);
    if (!failed(status)) {
        stub_log(STUB_INFO "Loaded initrd from command line option\n");
    }
    return status == EFI_UNSUPPORTED ? no_initrd : status;
}

EFI_STATUS publish(const initrd_table_record& initrd, const initrd_table_record** record) {
    pool_block<initrd_table_record> table;
    if (const EFI_STATUS status = table.allocate(sizeof initrd); failed(status)) {
        return status;
    }
    *table = initrd;
    if (const EFI_STATUS status = install_config_table(ORVEX_EFI_INITRD_MEDIA_GUID, table.get());
        failed(status)) {
        return status;
    }
    if (record != nullptr) {
        *record = table.get();
    }
    table.release();
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS load_initial_ramdisk(const EFI_LOADED_IMAGE_PROTOCOL* image, u32 preferred_limit,
                                u32 hard_limit, const initrd_table_record** record) {
    if (initrd_disabled) {
        return EFI_SUCCESS;
    }
    loader_offer offer;
    initrd_table_record initrd;
    EFI_STATUS status = load_from_loader(offer, hard_limit, initrd);
    if (status == EFI_NOT_FOUND) {
        const EFI_STATUS from_files = load_from_files(image, preferred_limit, hard_limit, initrd);
        if (from_files != no_initrd) {
            status = from_files;
        } else if (offer.source == nullptr) {
            // Otherwise the loader did offer one, and it was its pages that were not found.
            return EFI_SUCCESS;
        }
    }

    if (!failed(status)) {
        status = publish(initrd, record);
        if (!failed(status)) {
            return EFI_SUCCESS;
        }
        release_pages(initrd.initrd_length, initrd.initrd_base);
    }
    stub_log(STUB_ERROR "Failed to load initrd: 0x%lx\n", status);
    return status;
}

} // namespace orvex

#include "uefi/options/options.hpp"

#include "lib/string.hpp"
#include "uefi/options/efifb_options.hpp"
#include "uefi/options/tokens.hpp"

namespace orvex {

i32 stub_log_level = log_level::normal;
i32 mem_encrypt_choice;
bool initrd_disabled;
bool no_chunked_reads;
bool pci_dma_disable_requested;
bool nokaslr_flag = true;
bool novamap_requested;
bool reserved_efi_flag;

namespace {

void apply_mem_encrypt(const char* list) {
    if (csv_list_has(list, "on")) {
        mem_encrypt_choice = 1;
    } else if (csv_list_has(list, "off")) {
        mem_encrypt_choice = -1;
    }
}

void apply_efi(const char* list) {
    no_chunked_reads = csv_list_has(list, "nochunk");
    novamap_requested |= csv_list_has(list, "novamap");
    reserved_efi_flag = false;
    if (csv_list_has(list, "disable_early_pci_dma")) {
        pci_dma_disable_requested = true;
    }
    if (csv_list_has(list, "no_disable_early_pci_dma")) {
        pci_dma_disable_requested = false;
    }
    if (csv_list_has(list, "debug")) {
        stub_log_level = log_level::debug;
    }
}

void apply_option(const char* param, const char* value) {
    if (strcmp(param, "nokaslr") == 0) {
        nokaslr_flag = true;
    } else if (strcmp(param, "quiet") == 0) {
        stub_log_level = log_level::quiet;
    } else if (strcmp(param, "noinitrd") == 0) {
        initrd_disabled = true;
    } else if (value == nullptr) {
        return;
    } else if (strcmp(param, "mem_encrypt") == 0) {
        apply_mem_encrypt(value);
    } else if (strcmp(param, "efi") == 0) {
        apply_efi(value);
    } else if (strcmp(param, "video") == 0 && take_prefix(value, "efifb:")) {
        parse_efifb_options(value);
    }
}

} // namespace

bool reserved_flag_query() {
    return !reserved_efi_flag;
}

void apply_stub_options(char* line) {
    for (line = skip_whitespace(line); *line != '\0';) {
        const char* param;
        const char* value;
        line = split_next_param(line, param, value);
        if (value == nullptr && strcmp(param, "--") == 0) {
            return;
        }
        apply_option(param, value);
    }
}

} // namespace orvex

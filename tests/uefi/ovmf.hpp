// Real firmware: OVMF in QEMU, booting from a FAT disk.
#pragma once

#include <map>

#include "tests/rig/qemu.hpp"

namespace orvex::rig {

// By their paths.
using disk_files = std::map<std::string, bytes>;

// The file that firmware starts from a disk.
inline const std::string boot_file = "EFI/BOOT/BOOTIA32.EFI";

// The files and, as the boot file, the launcher that they instruct.
disk_files with_launcher(disk_files files);

// A variable store as it leaves the factory. A boot changes the file.
path fresh_variables();

// The options for a qemu. The disk is the device "PciRoot(0x0)/Pci(0x5,0x0)".
arguments ovmf(const disk_files& files, const path& variables = fresh_variables());

// A TPM 2.0, which has to outlive the machine that it is plugged into.
class software_tpm {
public:
    software_tpm();
    arguments options() const;

private:
    path state_ = scratch_directory();
    path socket_ = state_ / "socket";
    process process_;
};

} // namespace orvex::rig

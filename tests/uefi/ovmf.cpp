#include "tests/uefi/ovmf.hpp"

#include "mkimage/elf_file.hpp"
#include "mkimage/files.hpp"
#include "tests/uefi/records.hpp"

namespace orvex::rig {
namespace {

const path firmware_directory = "/usr/share/OVMF";

// The launcher's one segment, behind a page with the least PE32 headers that firmware accepts.
bytes launcher_application() {
    const bytes linked = read_file(built("launcher.elf"));
    const elf_file program(linked);
    const auto body = program.contents(program.section_named(".image"));
    const u32 size = body.size();

    bytes headers =
        packed(std::string("MZ"), bytes(0x3a), u32{0x40},
               // An i386 executable with one section.
               std::string("PE"), u16{0}, u16{0x14c}, u16{1}, bytes(12), u16{96}, u16{0x102},
               // Its entry, alignments and sizes; an EFI application without data directories.
               u16{0x10b}, bytes(14), u32{program.entry()}, bytes(12), page_size, page_size,
               bytes(16), page_size + size, page_size, u32{0}, u16{10}, bytes(26),
               // The section, in which everything is allowed.
               std::string(".image"), u16{0}, size, page_size, size, page_size, bytes(12),
               u32{0xe0000020});
    headers.resize(page_size);
    return packed(headers, body);
}

path make_disk(const disk_files& files) {
    path disk = scratch_directory() / "disk.img";
    must_run({"mformat", "-C", "-i", disk, "-T", "65536", "-h", "16", "-s", "32", "::"});
    must_run({"mmd", "-i", disk, "::/EFI", "::/EFI/BOOT"});
    for (const auto& [name, contents] : files) {
        must_run({"mcopy", "-i", disk, scratch_file("file", contents), "::/" + name});
    }
    return disk;
}

} // namespace

disk_files with_launcher(disk_files files) {
    files[boot_file] = launcher_application();
    return files;
}

path fresh_variables() {
    return scratch_file("variables", read_file(firmware_directory / "OVMF32_VARS_4M.fd"));
}

arguments ovmf(const disk_files& files, const path& variables) {
    const path code = firmware_directory / "OVMF32_CODE_4M.secboot.fd";
    return {"-machine", "q35,smm=on",
            "-global",  "driver=cfi.pflash01,property=secure,value=on",
            "-drive",   "if=pflash,format=raw,readonly=on,file=" + code.string(),
            "-drive",   "if=pflash,format=raw,file=" + variables.string(),
            "-drive",   "if=none,id=disk,format=raw,file=" + make_disk(files).string(),
            "-device",  "virtio-blk-pci,drive=disk,addr=5,bootindex=0"};
}

software_tpm::software_tpm()
    : process_({"swtpm", "socket", "--tpm2", "--tpmstate", "dir=" + state_.string(), "--ctrl",
                "type=unixio,path=" + socket_.string()}) {
    wait_until("the TPM's socket", [&] { return exists(socket_); });
}

arguments software_tpm::options() const {
    return {"-chardev", "socket,id=tpm-socket,path=" + socket_.string(),
            "-tpmdev",  "emulator,id=tpm,chardev=tpm-socket",
            "-device",  "tpm-tis,tpmdev=tpm"};
}

} // namespace orvex::rig

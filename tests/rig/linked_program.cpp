/*
 * Finds symbols in linked code through nm and copies its loadable segments into an emulator. On
 * top of that, protected_library loads one program at construction, and its call() builds a stack
 * frame below the program, runs a routine by name and hands back EAX.
 */
#include "tests/rig/linked_program.hpp"

#include <sstream>

#include "mkimage/elf_file.hpp"
#include "mkimage/files.hpp"

namespace orvex::rig {
namespace {

// For example, "orvex::(anonymous namespace)::copy(int)" loses the marker, then everything from
// the first parenthesis, then everything up to the last colon, which leaves "copy". A marker
// inside the parameters needs no removal, as it is cut off with them.
std::string bare_name(std::string name) {
    const std::string anonymous = "(anonymous namespace)";
    if (const auto at = name.find(anonymous); at < name.find('(') + 1) {
        name.erase(at, anonymous.size());
    }
    name = name.substr(0, name.find('('));
    return name.substr(name.find_last_of(':') + 1);
}

} // namespace

linked_program::linked_program(const path& elf) : file_(elf) {
    std::istringstream listing(must_run({"nm", "--demangle", "--defined-only", elf}));
    u32 address = 0;
    char kind = 0;
    for (std::string name; std::getline(listing >> std::hex >> address >> kind >> std::ws, name);) {
        // The first address listed for a bare name stays, so overloads share one entry.
        symbols_.emplace(bare_name(name), address);
    }
}

u32 linked_program::operator[](const std::string& name) const {
    if (!symbols_.contains(name)) {
        throw std::runtime_error("no symbol " + name + " in " + file_.string());
    }
    return symbols_.at(name);
}

void linked_program::load(emulator& cpu, u32 base) const {
    const bytes contents = read_file(file_);
    const elf_file program(contents);
    for (const auto& segment : program.segments()) {
        if (segment.p_type == elf::PT_LOAD) {
            cpu.write(base + segment.p_vaddr, program.contents(segment));
        }
    }
}

protected_library::protected_library(emulator& cpu) : cpu_(cpu) {
    program_.load(cpu, base);
}

// The routine returns to a HLT planted one page below the program, which ends the run. The
// parameters start a page below that, the first at the lowest address with the return address just
// under it, as the C convention for 32-bit x86 has it. They must fit in that page, or they would
// overwrite the HLT.
u32 protected_library::call(const std::string& name, const std::vector<u32>& parameters) {
    constexpr u8 hlt = 0xf4;
    constexpr u32 return_address = base - page_size;
    cpu_.write_as(return_address, hlt);

    u32 stack = return_address - page_size;
    cpu_.write(stack, {reinterpret_cast<const u8*>(parameters.data()), parameters.size() * 4});
    cpu_.write_as(stack -= sizeof(u32), return_address);
    cpu_.set(UC_X86_REG_ESP, stack);
    cpu_.run(address(name));
    return cpu_.get(UC_X86_REG_EAX);
}

} // namespace orvex::rig

// orvex-mkimage as a command.
#include <gmock/gmock.h>

#include "tests/rig/test_kernel.hpp"

namespace orvex::rig {
namespace {

using testing::MatchesRegex;

const std::string tool = built("orvex-mkimage");

TEST(Command, WorksAloneAndGivesTheSameBytesForTheSameTime) {
    const test_kernel kernel;
    // Copies the tool alone into a new directory and runs it there with an empty environment
    // except for the time, so a dependence on neighbouring files or other variables would show.
    const auto pack_at = [&](const std::string& time) {
        const path directory = scratch_directory();
        copy_file(path(tool), directory / "tool");
        EXPECT_THAT(must_run({"env", "-i", "-C", directory, "SOURCE_DATE_EPOCH=" + time, "./tool",
                              kernel.file(), "-o", "image"}),
                    MatchesRegex("image: [0-9]+ bytes [^\n]* 3 relocations[^\n]*\n"));
        return read_text(directory / "image");
    };
    const std::string image = pack_at("86400");
    EXPECT_TRUE(image == pack_at("86400"));
    // 86400 seconds are one day after the epoch.
    EXPECT_NE(image.find("1970-01-02 00:00:00 UTC"), std::string::npos);
}

TEST(Command, WritesTheImageAloneToWhereItsNameLeads) {
    const test_kernel kernel;
    // Runs a shell script in a new directory and returns the file named image that it leaves
    // there. The script's $0 is the tool. The kernel is saved in a variable first, because $1
    // inside pack() is that function's own argument. With -e a failing command ends the script,
    // and must_run sees it.
    const auto image_after = [&](const std::string& script) {
        const path directory = scratch_directory();
        must_run({"env", "-C", directory, "SOURCE_DATE_EPOCH=0", "sh", "-ec",
                  R"(pack() { "$0" "$kernel" -o "$1"; }; kernel=$1; )" + script, tool,
                  kernel.file()});
        return read_text(directory / "image");
    };
    const std::string image = image_after("pack image");
    // Each script has to produce the same bytes in image by another way: through a pipe, a
    // redirection, a link, and a chain of links. In the chain, "second" and "../image" are
    // relative to the directory in, not to the working directory.
    for (const char* script : {
             "pack /dev/stdout | cat >image",
             "pack /dev/stdout >image",
             "touch image; ln -s image link; pack link",
             "mkdir in; ln -s ../image in/second; ln -s second in/first; pack in/first",
         }) {
        EXPECT_TRUE(image_after(script) == image) << script;
    }
}

TEST(Command, ExplainsItself) {
    EXPECT_THAT(must_run({tool, "--help"}), testing::HasSubstr("--position-independent"));
    EXPECT_THAT(must_run({tool, "--version"}), MatchesRegex("orvex-mkimage [0-9.]+\n"));
}

TEST(Command, AFailureIsOneLineAndLeavesTheOldImage) {
    const std::string kernel = test_kernel().file();
    const path image = scratch_file("image", "old");
    // Holds nothing but the old image, so a temporary file left behind raises the count checked at
    // the end of the loop.
    const path directory = image.parent_path();
    const path loop = scratch_directory() / "loop";
    // A link to itself, which can never be resolved.
    create_symlink(loop, loop);
    // The failures range from the arguments to the last write. /dev/full refuses data once it is
    // written, and the size limit stops the output at 4096 bytes. Exceeding that limit also raises
    // a signal whose default action would kill the tool before it could print its line.
    const std::pair<arguments, std::string> cases[] = {
        {{tool, kernel}, "--output is required"},
        {{tool, "absent", "-o", image}, "absent: cannot read: No such file"},
        {{tool, directory, "-o", image}, "not a regular file"},
        {{tool, scratch_file("text", "#!/bin/sh"), "-o", image}, "text: not an ELF file"},
        {{tool, image, "-o", image}, "the kernel itself"},
        {{tool, kernel, "-o", image, "--release", "two\nlines"}, "printable ASCII"},
        {{"env", "SOURCE_DATE_EPOCH=noon", tool, kernel, "-o", image}, "SOURCE_DATE_EPOCH"},
        {{tool, kernel, "-o", directory / "absent/image"}, "image: cannot write: No such file"},
        {{tool, kernel, "-o", directory}, "cannot write: Is a directory"},
        {{tool, kernel, "-o", loop}, "cannot write: Too many levels"},
        {{tool, kernel, "-o", "/dev/full"}, "cannot write: No space left"},
        {{"prlimit", "--fsize=4096", tool, kernel, "-o", image}, "cannot write: File too large"},
    };
    for (const auto& [command, message] : cases) {
        const outcome result = run(command);
        EXPECT_THAT(result.status, testing::AnyOf(1, 2)) << message;
        // The message becomes part of a pattern for the entire error output, so a second line
        // would fail to match.
        EXPECT_THAT(result.errors, MatchesRegex("orvex-mkimage: [^\n]*" + message + "[^\n]*\n"));
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(read_text(image), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 1);
    }
}

} // namespace
} // namespace orvex::rig

// libFuzzer target for sound banks: the bytes judged as a bank image and,
// when good, every entry's name taken and looked up as the sample manager
// does. Nothing may read outside the bytes.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "davade/qocore/qosoundevent.h"
#include "davade/qofile/qopakdir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000)
        return 0;
    // A copy of exactly the bytes, so that any read past them is caught.
    std::vector<uint8_t> image(data, data + size);
    const int32_t status = QoSoundBankJudge(image.data(), int32_t(size));
    if (status < 0 || status > 6 || status == 2)
        std::abort();
    if (status != 0)
        return 0;
    uint32_t count;
    std::memcpy(&count, image.data() + 4, sizeof count);
    for (uint32_t e = 0; e < count; ++e) {
        const char* name = QoSoundBankEntryName(image.data(), int32_t(size), e);
        if (!name)
            break;
        int32_t bytes = 0;
        const uint8_t* member =
            QoPakDirGetMember(image.data(), QoPakDirFind(image.data(), name), &bytes);
        if (member && (member < image.data() || bytes < 0 || member + bytes > image.data() + size))
            std::abort();
    }
    return 0;
}

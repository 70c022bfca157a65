#include "model/OpcodeCatalogue.h"
#include "model/SfzInstrument.h"
#include "model/SfzParamDef.h"
#include "platform/core/LogPane.h"
#include "platform/core/RiffFile.h"
#include "platform/core/StringList.h"
#include "soundfont/SfzSoundfont.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    BuildOpcodeCatalogue();
    std::atexit(ClearOpcodeCatalogue);
    return 0;
}

// Lists the presets, converts the first one listed and fetches sample bytes from the same input,
// as the import and the extraction do.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RiffMemorySource source(data, size);
    LogPane log;

    SfzSoundfont bank;
    StringList list;
    bank.ReadSoundfont(source, "fuzz.sf2", "", nullptr, &list, &log, nullptr, 0, 0,
                       SfzSoundfont::List);
    if (list.Count() > static_cast<int>(size / 38))
        std::abort(); // every name comes from a 38-byte record of the input
    {
        SfzInstrument document;
        CurrentSampleList = &document.SampleNames;
        bank.ReadSoundfont(source, "fuzz.sf2", list[0], &document, nullptr, &log, nullptr, 0, 0,
                           SfzSoundfont::Convert);
        CurrentSampleList = nullptr;
    }

    std::vector<unsigned char> buffer(256, 0);
    for (int64_t offset : {int64_t{0}, static_cast<int64_t>(size / 2), int64_t{1} << 40}) {
        SfzSoundfont samples;
        samples.ReadSoundfont(source, "fuzz.sf2", "", nullptr, nullptr, &log, buffer.data(),
                              static_cast<int32_t>(buffer.size()), offset,
                              SfzSoundfont::SampleBytes);
    }
    return 0;
}

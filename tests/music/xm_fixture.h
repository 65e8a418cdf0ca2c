// xm_fixture.h -- builds tiny modules with the XM writer, loads them and plays them tick by tick
#pragma once

#include "engine/music/xm_loader.h"
#include "engine/music/xm_mixing.h"
#include "engine/music/xm_player.h"
#include "engine/sound/mixer.h"
#include "formats/xm_writer.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tarn {

// A 44100 Hz 16-bit stereo mixer with a module loaded from the writer's bytes.
class XmFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kBlockBytes = 11024; // 2756 frames, 1/16 s

    XmFixture()
        : out(kBlockBytes)
        , mixer(MIXER_16BIT | MIXER_STEREO, 44100, 32, out.data(), kBlockBytes)
    {
    }

    // One channel module with one pattern of `rows` rows and one instrument holding one looped
    // 8-bit sample of 1000 bytes; linear periods, speed 6, 125 BPM.
    static XmModuleSpec OneInstrument(uint16_t channels = 2, uint16_t rows = 16)
    {
        XmModuleSpec song;
        song.channels = channels;
        song.orders = { 0 };
        song.patterns.resize(1);
        song.patterns[0].rows = rows;
        song.patterns[0].storeEmptyAsNoData = false;
        XmInstrumentSpec instrument;
        instrument.name = "square";
        XmSampleSpec sample;
        sample.data.resize(1000);
        for (size_t i = 0; i < sample.data.size(); ++i)
            sample.data[i] = (i / 20) % 2 ? 60 : -60;
        sample.loopType = 1;
        sample.loopStart = 0;
        sample.loopLength = 1000;
        sample.volume = 48;
        sample.panning = 100;
        instrument.samples.push_back(sample);
        song.instruments.push_back(instrument);
        return song;
    }

    // Loads `song`; the test fails when the load is refused.
    bool Load(const XmModuleSpec &song)
    {
        bytes = WriteXm(song);
        MemorySource source(bytes.data(), bytes.size());
        XmError error = XmError::None;
        const int ok = XmLoad(source, module, &error);
        EXPECT_EQ(ok, 1) << DescribeXmError(error);
        return ok == 1;
    }

    // Loads and attaches `song` to slot 0.
    bool Start(const XmModuleSpec &song)
    {
        if (!Load(song))
            return false;
        return AttachPlayer(mixer, module) == 0;
    }

    // Runs `count` player ticks without mixing.
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            PlayerTick(module);
    }

    // Plays ticks until `rows` rows have started and gives the (position, row) each one read.
    std::vector<std::pair<uint32_t, uint32_t>> RowsPlayed(int rows)
    {
        std::vector<std::pair<uint32_t, uint32_t>> played;
        while (int(played.size()) < rows) {
            const bool rowTick = module.tickCounter == 0;
            PlayerTick(module);
            if (rowTick)
                played.emplace_back(module.position, module.row - 1);
        }
        return played;
    }

    XmChannel &Channel(uint32_t c) { return module.channels[c]; }

    std::vector<uint8_t> out;
    Mixer mixer;
    XmModule module;
    std::vector<uint8_t> bytes;
};

} // namespace tarn

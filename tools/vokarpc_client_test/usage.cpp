// The usage text: one entry per option in this order, a bold title, the command and its words.
#include <cstdio>
#include <string>

#include "flows.h"

namespace {

// Prints the tool's help text from one constant table, so an option's help is changed by editing
// its row and not the printing code. usage() walks the rows from top to bottom and turns each into
// a command line, followed by its further lines if it has them. Nothing is kept between calls, and
// the words are plain text that is not checked here against what an option accepts.
struct UsageEntry {
    const char* title;
    const char* option;
    // Must not be null: usage() reads the first character to decide whether words follow the
    // option.
    const char* words;       // "" when the option takes none
    // The xaf row fills all three places and has no null after its last line, so a reader must
    // stop at the end of the array, as usage() does. A fourth line needs a larger array.
    const char* more[3];     // further lines, null-terminated
};

// An empty {} sets all three further lines to null, so such a row prints as a single line.
const UsageEntry kUsage[] = {
    {"ipc unit test usage:", "ipc", "", {}},
    {"ipc1 unit test Usage:", "ipc1", "", {}},
    {"ipc2 unit test Usage:", "ipc2", "$hifiId[0:HiFiA, 1:HiFiB]", {}},
    {"rpc unit test usage:", "rpc", "", {}},
    {"shared memory unit test usage:", "shm", "", {}},
    {"mp3dec Usage:", "mp3dec", "$input_file $output_file", {}},
    {"aacdec Usage:", "aacdec", "$format $input_file $output_file",
     {"  format: [0-RAW, 1-ADIF, 2-ADTS, 6-LATM_MCP1, 7-LATM_MCP0, 10-LOAS]"}},
    {"dspplay Usage:", "dspplay", "$pcm_file", {}},
    {"dspcap Usage:", "dspcap", "$seconds $chunkMs $chn $rate $format $device $pcm_file [nonblock]",
     {"  format: [0-PCM_FORMAT_S32_LE, 1-PCM_FORMAT_S16_LE]", "  device: [1-tdmin, 3-tdmin&loopback, 4-pdmin]"}},
    {"dspplay-buildin Usage:", "dspplay-buildin", "", {}},
    {"hifi inside wakeup test Usage:", "hifiwake", "", {}},
    {"vsp-rsp Usage:", "vsp-rsp", "$input_file $output_file $in_rate $out_rate", {}},
    {"vsp-awe-unit Usage:", "vsp-awe-unit", "$mic0.pcm $mic1.pcm $ref1.pcm $ref2.pcm $out_asr.pcm $out_voip.pcm", {}},
    {"vsp-awe-dspin Usage:", "vsp-awe-dspin", "$out_asr.pcm $out_voip.pcm $in.pcm [--times=TIMES]", {}},
    {"resampler Usage:", "resampler", "$inRate $outRate $inFile $outFile", {}},
    {"timerwakeup Usage:", "timerwakeup", "", {}},
    {"vad-awe-wakeup Usage:", "vad-awe-wakeup", "[--times=TIMES] [--dsp-clk] [--arm-on]", {}},
    {"vad-awe-fetch Usage:", "vad-awe-fetch", "", {}},
    {"flatbuffer Usage:", "flatbuf-unit", "", {}},
    {"pcm-gain Usage:", "pcm-gain", "$sampleRate $bitdepth $channels $gain $input $output", {}},
    {"pcm-file Usage:", "pcm-file", "$hifiId[0:HiFiA, 1:HiFiB] $input", {"  File -> TinyCapturer"}},
    {"pcm-cap Usage:", "pcm-cap", "$hifiId[0:HiFiA, 1:HiFiB]", {"  Tinyalsa -> TinyCapturer"}},
    {"shm-loopback usage:", "shm-loopback", "$hifiId[0:HiFiA, 1:HiFiB] $input $output", {}},
    {"pcm-loopback usage:", "pcm-loopback", "$hifiId[0:HiFiA, 1:HiFiB] $seconds $output", {}},
    {"pcm-dump Usage:", "pcm-dump", "$hifiId[0:HiFiA, 1:HiFiB] $output", {}},
    {"tbuf-file Usage:", "tbuf-file", "$input $output0 $output1", {}},
    {"tbuf-pcm Usage:", "tbuf-pcm", "$seconds $output0 $output1", {}},
    {"qvl-pcm Usage:", "qvl-pcm", "$seconds $chunkMs $chn $sampleRate $sampleBytes $device $output0 $output1",
     {"  device: [1-tdmin, 3-tdmin&loopback]"}},
    {"qvl-pcm-single Usage:", "qvl-pcm-single",
     "$seconds $chunkMs $chn $sampleRate $sampleBytes $device $hifiId[0:HiFiA, 1:HiFiB]0 $output",
     {"  device: [1-tdmin, 3-tdmin&loopback]"}},
    {"xaf Usage:", "xaf", "$hifiId[0:HiFiA, 1:HiFiB] $case",
     {"  Case 0/qv_cap: Trigger TinyCapturer -> PcmGain pipeline",
      "  Case 1/qv_rnd: Trigger PcmGain -> TinyRenderer pipeline",
      "  Case 2/qv_pipe: Trigger TinyCapturer -> PcmGain -> TinyRenderer pipeline"}},
    {"meminfo Usage:", "meminfo", "$hifiId[0:HiFiA, 1:HiFiB]", {}},
    {"playwav Usage:", "playwav", "xxx.wav $device_id [0:TDM_A, 1: TDM_B ]", {}},
    {"dsp_pro_pcm Usage:", "dsp_pro_pcm", "$seconds $chn $rate $format $filename",
     {"  format: [0-PCM_FORMAT_S32_LE, 1-PCM_FORMAT_S16_LE]"}},
    {"pcm_coverage Usage:", "pcm_coverage", "", {}},
    {"tinycap Usage:", "tinycap", "", {}},
    {"log_ctrl Usage:", "log_ctrl", "$control[0:set 1:get 2:enable 3:disable] $module $level", {}},
    {"tinycap Usage:", "tinyplay", "", {}},
};

}  // namespace

void usage() {
    for (const UsageEntry& entry : kUsage) {
        // The escape codes make just the title bold: the first switches bold on, the second resets
        // it before the command. The mp3dec row reads "mp3dec Usage: vokarpc_client_test --mp3dec
        // $input_file $output_file".
        std::string line = std::string("\033[1m") + entry.title + "\033[m vokarpc_client_test --" + entry.option;
        // Without this test a row with no words, such as rpc, would end in a stray space.
        if (*entry.words != '\0') line += std::string(" ") + entry.words;
        puts(line.c_str());
        // A null place is passed over and does not end the loop: aacdec prints one further line,
        // dspcap two and xaf three.
        for (const char* more : entry.more) {
            if (more != nullptr) puts(more);
        }
    }
}

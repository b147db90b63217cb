// The tag reader on arbitrary bytes: the whole read of the tag object and the quick MP3 scan.
// Nothing may escape but the scan's own reported failures, and every read must finish.

#include "platform/base/VbError.h"
#include "tags/ByteSource.h"
#include "tags/clsID3.h"
#include "tags/modMp3Info.h"

#ifdef VEXO_FUZZ_DEFAULTS
#include "FuzzDefaults.h"
#endif

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  MemorySource source(bytes);
  clsID3 tag;
  tag.readFrom(source);
  // Touch every computed value so a bad state shows up here.
  volatile double sink = tag.BitRate() + tag.length() + tag.FrameSize() + tag.SamplingRateFrequency() +
                         tag.Layer() + tag.Padding() + tag.MPEGVersion() + tag.ChannelMode() +
                         tag.FrameSamples() + tag.Encoding() + tag.GenreID();
  for (int i = 1; i <= tag.AttachedPictures()->Count(); ++i) sink = sink + tag.AttachedPictures()->Item(i).size();
  sink = sink + clsID3::GenreName(tag.GenreID()).size() + clsID3::ToGenreID(tag.Genre());
  (void)sink;

  Mp3HeaderInfo info;
  try {
    MemorySource again(bytes);
    modMp3Info::Get_Mp3Info(again, info);
  } catch (const vb::VbError&) {
    // a division by zero on a bad header is the scan's reported failure
  }
  return 0;
}

// Serving throughput of AssetProvider::lookup over every embedded record (MB of decoded output per
// second) against libbrotli's one-shot BrotliDecoderDecompress of the same bytes, in one run.
// Prints `ratio: X.XX` (lookup / one-shot) last.

#include <brotli/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "shell/assets/asset_provider.h"

namespace {

using Clock = std::chrono::steady_clock;
using purrbox::shell::AssetProvider;
using purrbox::shell::AssetRecord;

// Each embedded record is decoded once through lookup to check it and learn its decoded size, and
// the resulting items then drive two timed passes, one through the provider and one straight
// through Brotli. Both passes run equally often over the same items, so their times compare
// directly. An item only points at its record, so the manifest's records must outlive the list.
struct Item {
  const AssetRecord* record;
  std::size_t decodedSize;
};

std::size_t gSink = 0;  // keeps the decodes observable

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads one byte from the middle of each result as well as its size, so the decoded contents count
// as used. A failed lookup adds 1 instead of stopping the run.
void serve_pass(const AssetProvider& provider, const std::vector<Item>& items) {
  for (const Item& item : items) {
    const auto bytes = provider.lookup(item.record->keyView());
    gSink += bytes ? bytes->size() + (*bytes)[bytes->size() / 2 % (bytes->size() | 1)] : 1;
  }
}

void one_shot_pass(const std::vector<Item>& items) {
  for (const Item& item : items) {
    // Same footing as lookup: a fresh output buffer per decode, left uninitialised.
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[item.decodedSize + 1]);
    // In and out parameter: the buffer's capacity going in, the decoded length coming back. The
    // extra byte keeps the allocation non-empty even for a record that decodes to nothing.
    std::size_t size = item.decodedSize + 1;
    if (BrotliDecoderDecompress(item.record->dataLength, item.record->data, &size, out.get()) !=
        BROTLI_DECODER_RESULT_SUCCESS) {
      std::fprintf(stderr, "one-shot decode failed for %s\n",
                   std::string(item.record->keyView()).c_str());
      std::exit(1);
    }
    gSink += size + out[size / 2 % (size | 1)];
  }
}

// Takes its own copy, so sorting leaves the caller's samples in order. The index is rounded down
// without interpolation: 201 values at 0.25 give index 50, 31 values at 0.5 give index 15. The
// values must not be empty.
double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main() {
  const AssetProvider provider(purrbox::shell::embedded_asset_manifest());
  std::vector<Item> items;
  std::size_t stored = 0, decoded = 0;
  for (const AssetRecord& record : provider.manifest().assetIndex.records) {
    const auto bytes = provider.lookup(record.keyView());
    if (!bytes) {
      std::fprintf(stderr, "record %s does not decode\n", std::string(record.keyView()).c_str());
      return 1;
    }
    items.push_back({&record, bytes->size()});
    stored += record.dataLength;
    decoded += bytes->size();
  }
  std::printf("records: %zu\nstored bytes: %zu\ndecoded bytes: %zu\n", items.size(), stored, decoded);
  // Past this point there is a largest item to dereference and a non-zero byte count, so the final
  // ratio is not 0 / 0.
  if (items.empty() || decoded == 0) {
    std::printf("nothing to decode\nratio: 0.00\n");
    return 1;
  }

  // Repeats per sample so that one serving sample takes about 5 ms.
  std::size_t repeats = 1;
  // Doubles until one sample is long enough: if a pass takes 0.7 ms, 1, 2 and 4 repeats fall short
  // and 8 (5.6 ms) ends the loop. These passes also warm up the lookup path.
  for (;;) {
    const auto start = Clock::now();
    for (std::size_t i = 0; i < repeats; ++i) serve_pass(provider, items);
    if (seconds_since(start) >= 0.005) break;
    repeats *= 2;
  }

  // The two sides alternate sample by sample, so load from other processes hits both alike; the
  // lower quartile of each side's sample times stands for its undisturbed speed.
  constexpr int kSamples = 201;
  std::vector<double> serving, oneShot;
  for (int sample = 0; sample < kSamples; ++sample) {
    for (int side = 0; side < 2; ++side) {
      // Even samples run lookup first and odd ones the one-shot decode, so neither side always
      // gets the first slot.
      const bool serveSide = (side == 0) == (sample % 2 == 0);
      const auto start = Clock::now();
      for (std::size_t i = 0; i < repeats; ++i) {
        if (serveSide) {
          serve_pass(provider, items);
        } else {
          one_shot_pass(items);
        }
      }
      (serveSide ? serving : oneShot).push_back(seconds_since(start));
    }
  }

  const Item& largest = *std::max_element(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return a.decodedSize < b.decodedSize;
  });
  std::vector<double> largestTimes;
  for (int i = 0; i < 31; ++i) {
    const auto start = Clock::now();
    const auto bytes = provider.lookup(largest.record->keyView());
    // The time is taken while the result is still alive, so releasing it is not counted.
    largestTimes.push_back(seconds_since(start) * 1e3);
    gSink += bytes ? bytes->size() : 0;
  }

  // Both speeds share this numerator, so the ratio comes down to one-shot time over lookup time.
  // With 1,000,000 decoded bytes and 8 repeats, a 5 ms sample means 1600 MB/s.
  const double bytesPerSample = static_cast<double>(decoded * repeats);
  const double servingMBs = bytesPerSample / quantile(serving, 0.25) / 1e6;
  const double oneShotMBs = bytesPerSample / quantile(oneShot, 0.25) / 1e6;
  std::printf("largest record: %s (%zu bytes stored, %zu decoded), lookup %.3f ms\n",
              std::string(largest.record->keyView()).c_str(),
              static_cast<std::size_t>(largest.record->dataLength), largest.decodedSize,
              quantile(largestTimes, 0.5));
  std::printf("samples per side: %d of %zu passes over all records (lower quartile below)\n",
              kSamples, repeats);
  std::printf("lookup (4 KiB streaming, fresh buffer): %.1f MB/s\n", servingMBs);
  std::printf("one-shot BrotliDecoderDecompress:       %.1f MB/s\n", oneShotMBs);
  std::printf("(sink %zu)\n", gSink % 10);
  std::printf("ratio: %.2f\n", servingMBs / oneShotMBs);
  return 0;
}

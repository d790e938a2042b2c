// Day files from the model, their truth table, and the damage of real files.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "dayfile.h"
#include "file.h"
#include "names.h"
#include "synth.h"
#include "text.h"

namespace vx::synth {

int days_in_month(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

int ionogram_count(const Vxsynth& v) {
  if (v.count >= 0) return v.count;
  // A whole day: every sweep from the start time up to midnight.
  return (24 * 60 - v.start + v.interval - 1) / v.interval;
}

std::string truth_line(const TruthRow& r) {
  return vx::format("%s,%d,%d,%d,%d,%.3f,%.3f,%.3f,%.2f,%.2f\n", r.file.c_str(), r.inum, r.day,
                    r.hour, r.minute, r.foE, r.foF2, r.fmin, r.hE, r.hF);
}

DayFile make_day(const Vxsynth& v, int day) {
  DayFile out;
  out.name = v.base + day_extension(day);
  const int n = ionogram_count(v);

  fhead fh;
  fh.fnum = static_cast<std::int16_t>(n);
  fh.fsite = static_cast<std::uint8_t>(v.station);
  fh.fofset = static_cast<std::uint8_t>(v.offset);
  fh.fyear = static_cast<std::int16_t>(v.year);
  fh.fmonth = static_cast<std::uint8_t>(v.month);
  fh.fday = static_cast<std::uint8_t>(day);
  fh.fhour = static_cast<std::uint8_t>(v.start / 60);
  fh.fminute = static_cast<std::uint8_t>(v.start % 60);
  fh.fsecond = 0;
  fh.fflags = 9;
  out.bytes.resize(kRecordSize);

  // The sweeps are independent of one another: they are made side by side and
  // then put in order.
  struct Made {
    ihead h;
    Layers layers;
    double hE = 0, hF = 0;
    std::vector<std::uint8_t> data;
  };
  std::vector<Made> made(static_cast<std::size_t>(n));
  auto make = [&](int k) {
    Made& m = made[static_cast<std::size_t>(k - 1)];
    const int t = v.start + (k - 1) * v.interval;
    const SweepTime when{v.year, v.month, day, t / 60, t % 60};
    const bool half = v.height == 32 || std::find(v.half.begin(), v.half.end(), k) != v.half.end();
    const int iheight = half ? 32 : 64;
    m.layers = layers_at(when, v.seed);
    const Sweep sweep = sweep_of(m.layers);
    m.hE = sweep.hE;
    m.hF = sweep.hF;
    const std::uint64_t key =
        static_cast<std::uint64_t>(v.year * 10000 + v.month * 100 + day) * 10000u +
        static_cast<std::uint64_t>(t);
    m.data = make_ionogram(sweep, iheight, v.parts, mix(v.seed ^ 0x5EEDull, key));

    m.h.inum = static_cast<std::int16_t>(k);
    m.h.ilcol = kFirstColumn;
    m.h.ircol = kLastColumn;
    m.h.iheight = static_cast<std::int16_t>(iheight);
    m.h.isize = static_cast<std::int16_t>(m.data.size() / kRecordSize);
    m.h.imonth = static_cast<std::uint8_t>(v.month);
    m.h.iday = static_cast<std::uint8_t>(day);
    m.h.ihour = static_cast<std::uint8_t>(when.hour);
    m.h.iminute = static_cast<std::uint8_t>(when.minute);
    m.h.isecond = 0;
    m.h.iflags = 9;
  };
  std::atomic<int> next{1};
  auto work = [&] {
    for (int k; (k = next++) <= n;) make(k);
  };
  const unsigned workers =
      std::min(std::max(1u, std::thread::hardware_concurrency()), static_cast<unsigned>(n / 4 + 1));
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < workers; ++w) pool.emplace_back(work);
  work();
  for (auto& th : pool) th.join();

  for (const Made& m : made) {
    const Record r = encode(m.h);
    out.bytes.insert(out.bytes.end(), r.begin(), r.end());
    out.bytes.insert(out.bytes.end(), m.data.begin(), m.data.end());
    TruthRow row;
    row.file = out.name;
    row.inum = m.h.inum;
    row.day = m.h.iday;
    row.hour = m.h.ihour;
    row.minute = m.h.iminute;
    row.foE = m.layers.foE;
    row.foF2 = m.layers.foF2;
    row.fmin = m.layers.fmin;
    row.hE = m.hE;
    row.hF = m.hF;
    out.truth.push_back(row);
  }
  fh.fsize = static_cast<std::int32_t>(out.bytes.size());
  const Record r = encode(fh);
  std::copy(r.begin(), r.end(), out.bytes.begin());
  return out;
}

// ---------------------------------------------------------------------------
// Damage.

namespace {

Record record_at(const std::vector<std::uint8_t>& b, std::size_t off) {
  Record r{};
  std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(off), kRecordSize, r.begin());
  return r;
}
void put_record(std::vector<std::uint8_t>& b, std::size_t off, const Record& r) {
  std::copy(r.begin(), r.end(), b.begin() + static_cast<std::ptrdiff_t>(off));
}

// Offset of ionogram k's header, walking the headers as they now stand.
std::optional<std::size_t> header_of(const std::vector<std::uint8_t>& b, int k) {
  if (k < 1) return std::nullopt;
  std::int32_t off = kFirstHeader;
  for (int i = 1;; ++i) {
    if (off < 0 || static_cast<std::size_t>(off) + kRecordSize > b.size()) return std::nullopt;
    if (i == k) return static_cast<std::size_t>(off);
    off = next_header_offset(off, decode_ihead(record_at(b, static_cast<std::size_t>(off))).isize);
  }
}

template <class T>
void store(T& field, long value) {
  if constexpr (sizeof(T) == 1) {
    field = static_cast<T>(static_cast<std::uint8_t>(value));
  } else if constexpr (sizeof(T) == 2) {
    field = static_cast<T>(static_cast<std::uint16_t>(value));
  } else {
    field = static_cast<T>(static_cast<std::uint32_t>(value));
  }
}

bool set_ihead(ihead& h, const std::string& f, long v) {
  if (f == "inum")
    store(h.inum, v);
  else if (f == "ilcol")
    store(h.ilcol, v);
  else if (f == "ircol")
    store(h.ircol, v);
  else if (f == "iheight")
    store(h.iheight, v);
  else if (f == "isize")
    store(h.isize, v);
  else if (f == "imonth")
    store(h.imonth, v);
  else if (f == "iday")
    store(h.iday, v);
  else if (f == "ihour")
    store(h.ihour, v);
  else if (f == "iminute")
    store(h.iminute, v);
  else if (f == "isecond")
    store(h.isecond, v);
  else if (f == "iflags")
    store(h.iflags, v);
  else
    return false;
  return true;
}

bool set_fhead(fhead& h, const std::string& f, long v) {
  if (f == "fnum")
    store(h.fnum, v);
  else if (f == "fsize")
    store(h.fsize, v);
  else if (f == "fsite")
    store(h.fsite, v);
  else if (f == "fofset")
    store(h.fofset, v);
  else if (f == "fyear")
    store(h.fyear, v);
  else if (f == "fmonth")
    store(h.fmonth, v);
  else if (f == "fday")
    store(h.fday, v);
  else if (f == "fhour")
    store(h.fhour, v);
  else if (f == "fminute")
    store(h.fminute, v);
  else if (f == "fsecond")
    store(h.fsecond, v);
  else if (f == "fflags")
    store(h.fflags, v);
  else
    return false;
  return true;
}

int field_width(const std::string& f) {
  if (f == "fsize") return 4;
  if (f == "inum" || f == "ilcol" || f == "ircol" || f == "iheight" || f == "isize" ||
      f == "fnum" || f == "fyear")
    return 2;
  return 1;
}

}  // namespace

bool ihead_field(const std::string& name) {
  ihead h;
  return set_ihead(h, name, 0);
}
bool fhead_field(const std::string& name) {
  fhead h;
  return set_fhead(h, name, 0);
}

// A value fits when it is the field's signed or unsigned reading of its bits.
bool field_value_fits(const std::string& name, long value) {
  switch (field_width(name)) {
    case 1:
      return value >= -128 && value <= 255;
    case 2:
      return value >= -32768 && value <= 65535;
    default:
      return value >= -2147483648L && value <= 4294967295L;
  }
}

std::string apply_damage(std::vector<std::uint8_t>& b, const Damage& d) {
  const auto size = static_cast<long>(b.size());
  const auto at = [](long off) { return static_cast<std::ptrdiff_t>(off); };
  switch (d.kind) {
    case Damage::lose:
      if (d.offset > size || d.count > size - d.offset)
        return vx::format("%s: the file has only %ld bytes", d.text.c_str(), size);
      b.erase(b.begin() + at(d.offset), b.begin() + at(d.offset + d.count));
      return {};
    case Damage::insert:
      if (d.offset > size)
        return vx::format("%s: the file has only %ld bytes", d.text.c_str(), size);
      b.insert(b.begin() + at(d.offset), static_cast<std::size_t>(d.count), 0x55);
      return {};
    case Damage::truncate:
      if (d.count > size)
        return vx::format("%s: the file has only %ld bytes", d.text.c_str(), size);
      b.resize(static_cast<std::size_t>(d.count));
      return {};
    case Damage::header_day:
    case Damage::set:
      if (d.kind == Damage::header_day || d.k == 0) {
        if (b.size() < kRecordSize)
          return vx::format("%s: the file has no whole file header", d.text.c_str());
        fhead h = decode_fhead(record_at(b, 0));
        if (d.kind == Damage::header_day)
          store(h.fday, d.value);
        else
          set_fhead(h, d.field, d.value);
        put_record(b, 0, encode(h));
        return {};
      }
      [[fallthrough]];
    case Damage::backwards:
    case Damage::duplicate: {
      const auto here = header_of(b, d.k);
      if (!here) return vx::format("%s: ionogram %d is not in the file", d.text.c_str(), d.k);
      ihead h = decode_ihead(record_at(b, *here));
      if (d.kind == Damage::set) {
        set_ihead(h, d.field, d.value);
      } else {
        const auto before = header_of(b, d.k - 1);
        if (!before)
          return vx::format("%s: ionogram %d has no ionogram before it", d.text.c_str(), d.k);
        const ihead p = decode_ihead(record_at(b, *before));
        if (d.kind == Damage::duplicate) {
          h.inum = p.inum;
        } else if (p.iminute > 0) {
          // Within the same hour, a minute earlier than the one before.
          h.ihour = p.ihour;
          h.iminute = static_cast<std::uint8_t>(p.iminute - 1);
        } else if (p.ihour > 0) {
          h.ihour = static_cast<std::uint8_t>(p.ihour - 1);
          h.iminute = p.iminute;
        } else {
          return vx::format("%s: ionogram %d is at 00:00; nothing is earlier", d.text.c_str(),
                            d.k - 1);
        }
      }
      put_record(b, *here, encode(h));
      return {};
    }
  }
  return "unknown damage";
}

}  // namespace vx::synth

// Reading back what vxsynth wrote, with the suite's own day-file code: the
// header walk, whole-record reads and the echo decoder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "dayfile.h"
#include "file.h"
#include "support/process.h"
#include "support/tempdir.h"
#include "synth.h"

namespace synthtest {

struct Iono {
  std::int32_t offset = 0;  // of its header
  vx::ihead h;
  std::vector<std::uint8_t> data;  // isize blocks
};

struct Day {
  vx::fhead fh;
  std::vector<Iono> ionos;
  vx::WalkEnd end = vx::WalkEnd::complete;
  std::int64_t next = 0;  // where the walk would find a header after the last
  std::int64_t size = 0;  // of the file
};

inline Day read_day(const std::string& path) {
  Day d;
  vx::File f = vx::File::open_read(path);
  EXPECT_TRUE(f.is_open()) << path;
  d.size = f.size();
  vx::Record r{};
  EXPECT_EQ(vx::read_record(f, r), vx::ReadResult::ok) << path;
  d.fh = vx::decode_fhead(r);
  d.next = vx::kFirstHeader;
  std::vector<std::pair<std::int32_t, vx::ihead>> heads;
  d.end = vx::walk_headers(f, d.fh.fnum, [&](int, std::int32_t off, const vx::Record& rec) {
    heads.emplace_back(off, vx::decode_ihead(rec));
    d.next = vx::next_header_offset(off, heads.back().second.isize);
    return true;
  });
  for (auto& [off, h] : heads) {
    Iono io;
    io.offset = off;
    io.h = h;
    io.data.resize(static_cast<std::size_t>(std::max<int>(h.isize, 0)) * vx::kRecordSize);
    EXPECT_TRUE(f.seek(off + 16));
    EXPECT_EQ(vx::read_blocks(f, io.data.data(), static_cast<std::size_t>(h.isize)),
              static_cast<std::size_t>(h.isize));
    d.ionos.push_back(std::move(io));
  }
  return d;
}

// The echo cells of one ionogram, column after column: cell = height byte * 7 + bit.
struct Picture {
  int iheight = 64;
  std::vector<std::uint8_t> cells;  // 1 for an echo

  Picture(std::span<const std::uint8_t> data, int ilcol, int height) : iheight(height) {
    cells.assign(static_cast<std::size_t>(vx::synth::kColumns * ncells()), 0);
    vx::for_each_echo(data, ilcol, height, [&](long col, int hb, int cell) {
      if (col >= 1 && col <= vx::synth::kColumns)
        cells[index(static_cast<int>(col), hb * 7 + cell)] = 1;
    });
  }
  explicit Picture(const Iono& io) : Picture(io.data, io.h.ilcol, io.h.iheight) {}

  int ncells() const { return vx::synth::cells_of(iheight); }
  std::size_t index(int col, int cell) const {
    return static_cast<std::size_t>((col - 1) * ncells() + cell);
  }
  bool at(int col, int cell) const { return cells[index(col, cell)] != 0; }

  // Lowest cell with an echo in the column, or -1.
  int lowest(int col) const {
    const std::uint8_t* column = cells.data() + index(col, 0);
    const int n = ncells();
    for (int p = 0; p < n; ++p)
      if (column[p] != 0) return p;
    return -1;
  }
  // The last column with an echo for which keep(column, lowest cell) holds.
  int highest_column(const std::function<bool(int, int)>& keep = {}) const {
    for (int c = vx::synth::kLastColumn; c >= 1; --c) {
      const int p = lowest(c);
      if (p >= 0 && (!keep || keep(c, p))) return c;
    }
    return 0;
  }
  int lowest_column() const {
    for (int c = 1; c <= vx::synth::kLastColumn; ++c)
      if (lowest(c) >= 0) return c;
    return 0;
  }
  // Lowest echo cell over the columns lo..hi, or -1.
  int lowest_cell(int lo, int hi) const {
    int best = -1;
    for (int c = std::max(lo, 1); c <= std::min(hi, vx::synth::kLastColumn); ++c) {
      const int p = lowest(c);
      if (p >= 0 && (best < 0 || p < best)) best = p;
    }
    return best;
  }
  long count() const { return std::count(cells.begin(), cells.end(), 1); }
};

// One row of the truth table: one parameter of one ionogram.
struct TruthRow {
  std::string file;
  int inum = 0, day = 0, hour = 0, minute = 0;
  std::string param;
  std::string value;  // as written; empty when not scalable
  std::string letter;
  int scalable = -1;
  double number() const { return std::stod(value); }
};

// The rows of a truth table, after its header line (checked).
inline std::vector<TruthRow> read_truth(const std::string& path) {
  std::istringstream in(vxtest::read_text(path));
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line + "\n", vx::synth::kTruthHeader);
  std::vector<TruthRow> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(cell);
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    EXPECT_EQ(cells.size(), 9u) << line;
    if (cells.size() != 9) continue;
    TruthRow r;
    r.file = cells[0];
    r.inum = std::stoi(cells[1]);
    r.day = std::stoi(cells[2]);
    r.hour = std::stoi(cells[3]);
    r.minute = std::stoi(cells[4]);
    r.param = cells[5];
    r.value = cells[6];
    r.letter = cells[7];
    r.scalable = std::stoi(cells[8]);
    rows.push_back(r);
  }
  return rows;
}

// The truth of each ionogram, in order: parameter name to its row.
using IonogramTruth = std::map<std::string, TruthRow>;
inline std::vector<IonogramTruth> truth_by_ionogram(const std::vector<TruthRow>& rows) {
  std::vector<IonogramTruth> out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i % vx::synth::kParameters == 0) out.emplace_back();
    EXPECT_EQ(rows[i].param, vx::synth::kParameterNames[i % vx::synth::kParameters]);
    out.back()[rows[i].param] = rows[i];
  }
  return out;
}

// Runs the built vxsynth in this directory.
inline vxtest::RunResult vxsynth(const std::vector<std::string>& args) {
  return vxtest::run(vxtest::program_run("vxsynth", "", args));
}

}  // namespace synthtest

// vxmend: the byte-wise search for ionogram headers behind the trusted ones
// (the search itself is the suite's one, header_search.h): every header found
// is listed, counted (a break wherever it is not where the previous
// ionogram's length put it) and, in write mode, copied; every 10 accepted
// headers the operator is asked whether to go on.
#include "platform/console.h"
#include "platform/keys.h"
#include "vxmend.h"

namespace vxmend {

namespace {

// Accepted headers between two search prompts.
constexpr int kHeadersBetweenPrompts = 10;

// Sixteen-bit arithmetic of the counters, wrapping as the recorder's PC did.
std::int16_t plus(std::int16_t a, int b) {
  return static_cast<std::int16_t>(a + b);
}

bool copying(const Vxmend& v) {
  return v.write_mode && v.mode == Mode::day;
}

// The search prompt: after every 10 accepted headers, unless the count is 0.
Outcome prompt(Vxmend& v) {
  if (v.mode == Mode::day)
    vx::print(" %s : Seek for 10 more headers ? [esc=stop, 1= do All]", v.day_file_name.c_str());
  if (v.count != 0 && v.mode == Mode::day) {
    const int key = vx::getch();
    if (key == vx::key::Esc) return ending(vx::ExitStatus::success);
    if (key == '1') v.count = 0;
    print_heading();
  }
  v.accepted_since_prompt = 1;
  return std::nullopt;
}

// A header the search found: listed, counted, and copied in write mode.
vx::TakeResult accept(Vxmend& v, const vx::FoundHeader& found, Outcome& end) {
  if (v.mode == Mode::day) print_row(v, found.window.data(), found.offset_in_block);
  v.valid_count = plus(v.valid_count, 1);
  if (!found.follows_on) v.break_count = plus(v.break_count, 1);
  if (v.count != 0) ++v.accepted_since_prompt;
  if (!copying(v)) return vx::TakeResult::go_on;
  const CopyResult copy = copy_found(v, found);
  if (copy.end) {
    end = copy.end;
    return vx::TakeResult::stop;
  }
  return copy.cut ? vx::TakeResult::file_ended : vx::TakeResult::go_on;
}

}  // namespace

vx::SearchHooks search_hooks(Vxmend& v) {
  return {.short_read = [&v] { note_read_error(v); }, .take = {}, .after_step = {}};
}

Outcome search(Vxmend& v) {
  if (Outcome end = prompt(v)) return end;
  Outcome end;
  vx::SearchHooks hooks = search_hooks(v);
  hooks.take = [&](const vx::FoundHeader& found) { return accept(v, found, end); };
  hooks.after_step = [&] {
    if (v.accepted_since_prompt > kHeadersBetweenPrompts) end = prompt(v);
    return !end;
  };
  v.search.run_ahead = v.run_ahead;
  if (vx::search_headers(v.search, v.day_input->in, hooks) == vx::SearchEnd::stopped) return end;
  return std::nullopt;
}

}  // namespace vxmend

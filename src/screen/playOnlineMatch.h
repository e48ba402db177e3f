#pragma once

#include <optional>

#include "autoplay/Skill.h"
#include "engine/app/App.h"

/// Plays one online match from the command line, signed in already (`--server`): with
/// `--invite NAME` it invites NAME to `--level` (1 by default) and breaks; with `--accept`
/// it takes the first invitation and plays the inviter's level. Both wait on the wall clock
/// for the other, up to `OnlineMatch::kSilenceSeconds`.
///
/// Headless, this side's shots come from `--autoplay PRESET` (chosen by their geometry
/// alone) or from the `--input` file, one shot a line:
///     shot ANGLE_DEGREES STRENGTH [SPIN]
/// (the cue's direction about the table normal, 0 along +x; the power bar's strength 1 to
/// 50; -1 full draw to 1 full follow), '#' starting a comment. The run ends at the match's
/// end and prints "online match LEVEL won|lost|unfinished shots S" on standard output:
/// unfinished when the script ran out, the opponent fell silent, or `--seconds` ran out.
/// With `--rematch N` the run goes on over N rematches, a line for each match (the inviter
/// asks on the winner screen, the other side accepts once asked), and then leaves; a side
/// left by the other, or with no answer, ends with the menu. Its `--screenshot` shows the
/// first winner screen as this side answers it. With `--stake S` both sides open the
/// agreed match with the referee for S coins each, as the friends window does (a rematch is
/// opened anew), and each result line goes on " match ID payout P coins C": the referee's
/// match, what it paid the winner and this side's balance after it. Windowed, the players play by
/// hand.
///
/// Returns the exit code: 0 for a match won or lost, 3 for one unfinished, 1 when nobody
/// is signed in, 2 for a shot file that does not read or a stake the referee does not take.
int playOnlineMatch(engine::Runtime& rt, const engine::LaunchOptions& options,
                    const std::optional<Skill>& skill, engine::Frontend& frontend);

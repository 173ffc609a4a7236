// The English tooltips of the heuristics dialog, shown in every language.
#include "ui/heuristics_dialog.h"

// Looks the text up by control id alone, touching none of the dialog's globals, so the answer is
// the same whether or not a dialog is open. Each non-null result is a string literal: it lives as
// long as the program, and the caller must neither free nor modify it. Null is a normal answer, so
// test for it before building a string from the pointer.
const char* HeuristicsTooltipText(int id)
{
    // The ids are plain numbers that have to agree with those given to the dialog's controls; the
    // compiler can't check that, so renumbering a control means changing its label here too. Every
    // case returns, so nothing falls through and the order is free: 1041 stands before 1040
    // without effect. A label used twice would not compile.
    switch (id) {
    case 1010:
        return "In a pass with this heuristics on checkmate is considered doubtful after any move by black king (when there is no immediate mate after such move)";
    // The \n in this and other texts is a real line break in the tooltip, so whatever shows the
    // text has to cope with several lines.
    case 1015:
        return "When this option is on, black king is supposed to be forced to move back immediately after any its move (there is an exception for moves by ultimately blocked black pawns); otherwise checkmate is considered doubtful.\nExamples of such problems can be found in file sample_problems.cp, e.g. 9233, 2578, 10773";
    // This and the next two texts differ in the ranks and files allowed to the black king. With
    // the king on e8, a move to e7 already leaves the edge line and makes mate doubtful here,
    // unless it is immediate.
    case 1020:
        return "When this option is on, black king is supposed to stay on the edge line of the chessboard); otherwise checkmate is considered doubtful (unless immediate mate)";
    // One line wider than 1020: e8 and e7 are both allowed, and mate becomes doubtful when the
    // king reaches e6.
    case 1030:
        return "When this option is on, black king is supposed to stay on the edge line of the chessboard or its adjacent line); otherwise checkmate is considered doubtful (unless immediate mate)";
    // Centred on the adjacent line instead of the edge: from e7 the king may go to d7 or e8, while
    // e6 makes mate doubtful.
    case 1031:
        return "When this option is on, black king is supposed to stay on the line adjacent to the chessboard edge line or move to the chessboard edge line only; otherwise checkmate is considered doubtful (unless immediate mate)";
    // The two units give different numbers for one square, so the limit entered means nothing
    // without the radio button. From corner a1 to c2 is two files and one rank: 2 + 1 = 3 in
    // squares, but 2 in king moves, as one diagonal step covers a file and a rank together.
    case 1041:
        return "When this option is on, black king is supposed to stay near the corner of the chessboard; otherwise checkmate is considered doubtful (unless immediate mate).\n\nThis heuristics requires additionally:\n1) to enter the maximum allowed distance\n2) mark the radio button to specify, if distance is in squares (e.g. c2 is 3 is squares from the corner) or moves (c2 is 2 moves by King from the corner)";
    // The limit is "more than three": three unattacked fields are still accepted, and the fourth
    // makes mate doubtful.
    case 1040:
        return "In a pass with this heuristics on checkmate is considered doubtful when there are more than three unattacked fields around black king (there is quite a large set of quite precisely tailored exceptions)";
    case 1211:
        return "This heuristics is for zugzwang position type in which white rook operates (usually) on line 1 and it forces black pawns to advance and be captured (see e.g. problems 579 and 417 in file sample_problems.cp)";
    // A distance test against the moves left. Kings on a1 and h8 are 7 king moves apart, so
    // becoming adjacent takes 6; with 5 white moves left and the black king staying in its corner,
    // mate would be doubtful.
    case 1050:
        return "This heuristics assumes that white king has to be adjacent to black king in the final mating position. Thus, mate is considered doubtful as soon as this is impossible (white king is too far from black king to approach it on time). This heuristics is usually suitable for miniatures only, like positions 26, 28, 114 in file sample_problems.cp";
    // Unlike 1050, which asks whether the white king can still arrive in time, this one concerns
    // the direction of its moves.
    case 1060:
        return "This heuristics assumes that white king should not step back from black king. Otherwise mate is considered doubtful. This heuristics is usually suitable for miniatures only, like position 1700 in file sample_problems.cp";
    // Major pieces are queens and rooks. With one of each, losing the queen does not trigger this
    // yet, but losing the rook afterwards does; a captured bishop or knight does not count.
    case 1070:
        return "With this heuristics on checkmate is considered doubtful as soon as the last white major piece is captured. There is a set of exceptions, for example an incoming promotion like in position 454 in file sample_problems.cp";
    // Stricter than 1070: the first captured figure is enough, whatever its kind, and pawns can be
    // added as an option.
    case 1080:
        return "When this heuristics is on, checkmate is considered doubtful as soon as any of white figures is captured (there is a set of exceptions, like immediate mate etc.)\nOptionally, also capture of white pawns or white pawns that are near promotion triggers mate doubtful.\nThis heuristics makes a big difference for example when solving problem 208 from file sample_problems.cp";
    // "Cooked" is the problemist's term for a composition with a solution its composer did not
    // intend.
    case 1090:
        return "White bishop that occupies main diagonal cannot leave it - otherwise checkmate is considered doubtful. This heuristic is useful only in very specific positions like 28 and 4656 from file sample_problems.cp. Another use was for problem 133 - and this composition proved to be cooked";
    case 1100:
        return "When this heuristics is on, checkmate is considered doubtful as soon as a black promoted figure/queen can move (without en prise, immediate mate etc.)";
    case 1110:
        return "When this heuristics is on, checkmate is considered doubtful as soon as a black queen checks white king for the second time (without en prise, immediate mate etc.)";
    // The distance counts from the initial square, not from the last one. A black rook starting on
    // a8 may step to a7, but going on to a6 puts it 2 fields away, although that move is again a
    // single step.
    case 1120:
        return "When this heuristics is on, black figure or a set of them is not supposed to move from its initial position more than 1 field (without en prise, immediate mate etc.)\n\nIt is worth to distinguish two logically different cases:\na) a figure that is really blocked and we don't want to let it go free, see e.g. position 138, 206, 207, 212, 294 in file sample_problems.cp\nb) a figure that is not blocked but it is not supposed to be let move, see e.g. position 296 from file sample_problems.cp\nSometimes there is a mix of such figures, like in case of positon 269";
    // The text quotes an internal identifier and states a default value. Both are fixed wording,
    // so renaming the identifier or changing the default leaves the tooltip behind unless it is
    // edited as well.
    case 1139:
        return "This option lets set SH_DONTLETFIGUREUNBLOCK dynamically, that is during analysis. Sometimes the initial position is not the most suitable for setting this heurisitics (or at least for some of the black pieces).\nThis is option is on by default. When this option is off, analysis is slightly simplified (but is not necesserily the most efficient one), so that the program stability may be increased.\n\nAn example of a composition that can be solved efficiently after this heuristics is applied dynamically is position 193 from file sample_problems.cp: after first 5 moves, when black king occupies b2, all the major black pieces can be considered blocked.\nAlso in case of problem 369, this heuristics is applied after first 3 moves: when black king occupies b7 and blocks its figures.";
    // In names such as KkQ the capital letters are white pieces and the small ones black, and both
    // kings count: K, k and Q make the 3 pieces.
    case 1178:
        return "This heuristics involves analysis of a simplified/reduced position - without some white pieces. Checkmate is assumed doubtful, if even without these pieces mate is impossible (using lookup to Nalimov endgame tablebases). This heuristics is useful only for miniatures without stalemate motive and only if endgame tablebases are available/downloaded (in a default installation package only 3-piece endgames are included: KkQ, KkR etc.)";
    // "#3" is the usual notation for mate in three moves; other texts use it with other numbers.
    case 1180:
        return "This heuristics works only on all subpositions with final #3 and checks if checkmate #3 looks possible. This heuristics can be selective (enhance speed) only for specific type of positions but usually should make no harm, so it is set on by default for majority of problems.";
    case 1170:
        return "This heuristics is for a specific position type in which all pieces - except for white queen and black king - are engaged in defending roles and, thus, are immovable. Checkmate can be made at a specific field(s) that may be called cul-de-sacs in a virtual chessboard (carved by immovable pieces).\n\nExamples of such compositions can be found in file sample_problems.cp: position 378, 486, 491, 581, 294, 453, 1116, 1147, 1157 etc.\n\nIt is worth noting that this position type is suitable for custom precalculated endgame tablebases (some of them are included in the installation package). The process of generation of this data can be a little tricky in positions with movable black pawns (in such case data file with this pawn on the final/blocked position must be generated first)";
    case 1174:
        return "This is an experimental heuristics (actually never set/detected automatically by the engine). Its purpose is to skip analysis of white moves that are considered the worst ones in order to speed up analysis.";
    case 1210:
        return "This is a 'legacy' heuristics dedicated to specific positions with opposite-colored bishops: it allows to simplify analysis by assuming that: 1) white pieces move only on the fields that are unreachable for black bishops 2) moves by black bishop are skipped (thus, black 'no move' is allowed).\n\nOne of the modes of this heuristics is still useful when solving p.656 from file sample_problems.cp";
    case 1190:
        return "This heuristics is useful when there is a safely located white figure that pins an important black figure (and black king is immovable, so the position is stable as far as the pinning is concerned). The main advantage of this heuristics is that moves by the key white figure (and non-safe captures of the pinned figure in particular) are usually not considered/not analyzed when this heuristics is on.\n\nThere are quite many positions that qualify to this heuristics. You can find them in file sample_problems.cp: for example position 655, 1895, 2976, 3072, 3117 or 3414 (you can also use search by heuristics, although it is slightly time-consuming)";
    // The same wording as for 1320, but written out as a separate literal, so an edit to one does
    // not reach the other. In "2...Rh5!" the dots mark a black move, here Black's second.
    case 1300:
        return "This is a 'legacy'/obsolete heuristics, not used currently. For example it helped to find out that in composition 133 from file sample_problems.cp #17 mate is refuted with 2...Rh5! ";
    case 1320:
        return "This is a 'legacy'/obsolete heuristics, not used currently. For example it helped to find out that in composition 133 from file sample_problems.cp #17 mate is refuted with 2...Rh5! ";
    case 1370:
        return "This heuristics is for detection a specific type of zugwang positions. In particular it is very useful in case of a composion like problem 344 from file sample_problems.cp ";
    case 1350:
        return "This heuristics should be set in positions when the prerequisite for checkmate is capturing a black knight.\nCurrently it can be considered a legacy/obsolete heuristics.\nOriginally it was designed to let improve solving for example the following compositions from sample_problems.cp: 590, 1894";
    // The triangle works by parity. The white king returns to its starting field after 3 moves,
    // while a black piece swinging between two fields stands on the other one after 3 moves. The
    // position is then the same except for that piece, which is how White passes the zugzwang
    // over. The text also holds Polish letters outside ASCII, so the caller has to convert it with
    // the encoding the literal was compiled in.
    case 1360:
        return "This heuristics is for a specific dual zugzwang position type (both white and black are in zugzwang) in which black have a \"pendulum\" piece (a piece that have only two available fields). Usually white king has to walk in order to perform a tempo-loss manoeuvre on a triangle consisting of three adjacent available fields.\n\nThis is a relatively complex heuristics; for example white king's turn-back fields may dynamically change dependent on position of black pawns.\nAs a result of this complexity, this heuristics will probably not work as expected, if set manually (only if detected by the engine, all the internal structures are sure to be filled properly to make it work)\n\nExamples of such positions can be found in file sample_problems.cp: positions 371, 1737, 1995, 1996/9, 2524, 2563, 2564, 2565, 2728, 2783, 2893, 2894, 2895, 2905, 2933, 2941, 2943, 3066, 3117, 3735, 3749, 3750, 3752, 4175, 4895, 4896 etc. Search by tag 'wąż morski' (Polish for 'sea snake') may be used (or even search by heuristics, although the latter is more time-consuming).";
    // The base of the FindForcedMate group: the texts for 1622, 1623 and 1631 rely on it and
    // shorten its name to FFM.
    case 1600:
        return "This heuristics lets considerably speed up analysis by reducing number of moves by white: only moves that check and/or cause a mate threat are considered. There is a set of predefined/built-in exceptions. This heuristics is very useful for a very broad range of zerur areduzidud.";
    case 1622:
        return "This is a 'pragmatic' approach that proved to be useful (default setting in case of majority of compositions that qualify to FindForcedMate heuristics). 'Partially with other heuristics' means that these additional heuristics will be considered only near the end of the analysis (when making first moves of the analysis, only FindForcedMate heuristics will be applied)";
    case 1623:
        return "This options lets use a pragmatic mixture of FindForcedMate passes: first FFM run with a selected set of heuristics is performed, then it is relaxed into a standard run 'partially with other heuristics' (see tooltip for this option for details)";
    // Worked through: starting at #1 with 2 relaxations gives FFM#1, then FFM#1+, then FFM#2, so
    // three runs in all. The field counts the additional runs, not the total.
    case 1631:
        return "Use this field to instruct the engine how many FindForcedMate runs are needed. For example if #1 is selected and this field specifies to perform 2 relaxations, also passes FFM#1+ and FFM#2 will be run. After last FFM run, this heuristics will be taken off.";
    // Relaxation here happens between passes, after one is complete; 1407 and 1452 describe
    // relaxation inside the analysis.
    case 1608:
        return "Heuristics dialog window displays set of heuristics used in Pass 1. However these set of heuristics may prove to be too restrictive/selective and some solution(s) may be missed in this run. This is why, when this option is on (recommended), program tries to relax set of heuristics as soon as this pass is complete. Subsequent passes with heuristics are called 1, 1b, 1c, 1d etc. There is a small button 'Show' just on the right of this check box: you can use it in order to display the whole path of heuristics relaxation. Heuristics relaxation is currently a fully automated process and there is no possibility to change its order.";
    // Two settings decide how complete pass 2 is: it drops the heuristics of this dialog, yet
    // Quick mode, set in another dialog, still applies to it.
    case 1610:
        return "While passes with heuristics are numbered 1, 1b, 1c and so on, pass 2 is a pass without heuristics (so it is expected to run very slow, but it will find all the solutions that might be missed in runs with heuristics)\n\nNote that there is an important exception: there is also an implicit heuristics called 'Quick mode' (set in Options dialog) and if quick mode is on, this implicit heuristics is used also in Pass 2.\nThus, in order to perform a run that is really without any heuristics, Safe mode should be used (Quick mode should be off).";
    // The reverse direction of 1608: heuristics become stricter as the position changes, instead
    // of looser from pass to pass.
    case 1609:
        return "This option enables dynamic heuristics fallback. Heuristics fallback is an operation opposite to heuristics relaxation: after a few/several moves the position type may change so significantly that it may be reasonable to use stricter heuristics in the remaining variant in order to obtain solution in an efficient way (fast).\n\nAn example is position 4472 from file sample_problems.cp: after first five moves position type changes: white king occupies a good position blocking black pawn near promotion, while black king is forced to edge of the chessboard. Now more strict heuristics not to let black king move can be applied (any move by black king without immediate mate will now mean 'mate doubtful')";
    // An indication is a problem number, then move number, piece and its from and to squares; a
    // colon instead of the hyphen marks a capture. In 1920, moves 2 to 6 follow one knight,
    // f6-g8-h6-f5-e3-f1, each starting where the last ended. As 3402 shows, the list may begin at
    // a later move, there the 5th.
    case 1255:
        return "Sort indications sometimes help to speed up solving. They let to improve sorting moves by white only. For example in regression tests the following problems use sort indications (see file sample_problems.cp):\n1920: 1.Kd4-e5; 2.Nf6-g8; 3.Ng8-h6; 4.Nh6-f5; 5.Nf5-e3; 6.Ne3:f1\n3402: 5.Bc5-b4\n7374: 1.Bh4-f2\n\nNote that there is a simpler alternative to use the option 'Use main variant as sort indications'.";
    // Deferring changes when the verdict falls, not the rule itself: a king leaving the border is
    // noted, and mate becomes doubtful later if White does not reach the promotion or capture
    // target.
    case 1407:
        return "Dynamic heuristics relaxation is a relaxation during the analysis (removal or using a less strict one) after some event in the position occurs.\n\nIn this case the dynamic heuristics relaxation (removal of having to keep the black king near the border of the chessboard) can take place as soon as white have an advanced pawn near promotion.\n\nThere is also another option to dynamically relax heuristics as soon as some black figures are captured (a number of black figures has to be specified).\n\nThere is also a possibility to defer check - which means that when the heuristics is violated (e.g. black king is able to leave the border of the chessboard), it is not immediately triggered (checkmate isn't immediately considered doubtful) but the evaluation is postponed in order to make sure if white are able to meet the target (have promotable black pawn or capture black figure(s)) that would let dynamically relax heuristics (let avoid considering checkmate doubtful). Example of such composition is problem 475 from file sample_problems.cp. In this position white queen sometimes lets black king move to c2 (while black rook on c1), but in such case there is Qe2+ and black king has to return or black rook is lost (because after Kc3 there is Qb2+)";
    case 1452:
        return "Dynamic heuristics relaxation is a relaxation during the analysis (removal or using a less strict one) after some event in the position occurs.\n\nThe engine should also by able to perform such dynamic relaxation automatically in specific positions it finds suitable, so this option should be on. It can be off only if, for some reason, in need to increase stability.";
    // The quoted option names tell the user which settings are meant, so they should follow the
    // dialog's labels if those change.
    case 1445:
        return "If this checkbox is selected, then the dynamic relaxation will apply only to 'Don't black king out of (sub)band' (and will NOT apply to 'Don't let king out of band' version of heuristics)";
    // Covers every int not listed, including 0 and negative ids such as wxID_ANY, so a caller may
    // pass the id of any control without checking it first.
    default:
        return nullptr;
    }
}

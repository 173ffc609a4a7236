// An exhaustive mate-in-n solver of its own, for checking the quick-mode part of the corpus: it
// shares nothing with the engine (board, move generation and search are written here from the
// rules of chess alone) and tries every White move at every White node and every Black reply at
// every Black node, remembering what it has proved.
//
//   g++ -O2 -std=c++20 -o mate_keys mate_keys.cpp
//   mate_keys [--first] [--limit N] < lines     each line: FEN placement (White to move) and n
//
// Prints per line the keys of the mate in at most n, sorted and joined by commas ("-" none), in
// the notation of solve_file: the figure letter (none for a pawn), from field, "-" or ":" for a
// capture (en passant too), to field, the promotion letter. With --first it stops at the first
// key found (a yes/no screen); --limit N gives up a line after N White nodes and prints "?".
// Castling is not generated: the positions come without castling
// rights. Only the placement is read: White is to move, no castling, no en passant field.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 0 empty; White 1..6 = P N B R Q K; Black -1..-6.
enum { P = 1, N, B, R, Q, K };

struct Pos {
    int8_t sq[64] = {};
    int8_t side = 1; // 1 White, -1 Black
    int8_t ep = -1;  // field a pawn may take en passant onto
};

struct Mv {
    int8_t from, to, promo; // promo: piece type or 0
};

inline int File(int s) { return s & 7; }
inline int Rank(int s) { return s >> 3; }

const int KNIGHT[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int KING[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
const int ROOKD[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int BISHOPD[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

inline bool On(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Whether side `by` attacks field s.
bool Attacked(const Pos& p, int s, int by)
{
    const int f = File(s), r = Rank(s);
    // Pawns of `by` stand one rank behind s (from their point of view).
    const int pr = r - by;
    for (int df : {-1, 1})
        if (On(f + df, pr) && p.sq[pr * 8 + f + df] == by * P)
            return true;
    for (auto& d : KNIGHT)
        if (On(f + d[0], r + d[1]) && p.sq[(r + d[1]) * 8 + f + d[0]] == by * N)
            return true;
    for (auto& d : KING)
        if (On(f + d[0], r + d[1]) && p.sq[(r + d[1]) * 8 + f + d[0]] == by * K)
            return true;
    for (auto& d : ROOKD)
        for (int x = f + d[0], y = r + d[1]; On(x, y); x += d[0], y += d[1]) {
            const int c = p.sq[y * 8 + x];
            if (c) {
                if (c == by * R || c == by * Q)
                    return true;
                break;
            }
        }
    for (auto& d : BISHOPD)
        for (int x = f + d[0], y = r + d[1]; On(x, y); x += d[0], y += d[1]) {
            const int c = p.sq[y * 8 + x];
            if (c) {
                if (c == by * B || c == by * Q)
                    return true;
                break;
            }
        }
    return false;
}

int KingField(const Pos& p, int side)
{
    for (int s = 0; s < 64; ++s)
        if (p.sq[s] == side * K)
            return s;
    return -1;
}

bool InCheck(const Pos& p, int side) { return Attacked(p, KingField(p, side), -side); }

void Make(const Pos& p, const Mv& m, Pos& q)
{
    q = p;
    const int c = p.sq[m.from];
    q.ep = -1;
    if (c * p.side == P) {
        if (m.to == p.ep)
            q.sq[m.to - 8 * p.side] = 0; // the pawn taken en passant
        if (std::abs(m.to - m.from) == 16)
            q.ep = static_cast<int8_t>((m.from + m.to) / 2);
    }
    q.sq[m.to] = m.promo ? static_cast<int8_t>(p.side * m.promo) : static_cast<int8_t>(c);
    q.sq[m.from] = 0;
    q.side = static_cast<int8_t>(-p.side);
}

void PushPawn(std::vector<Mv>& out, int from, int to, int side)
{
    const int last = side > 0 ? 7 : 0;
    if (Rank(to) == last)
        for (int t : {Q, R, B, N})
            out.push_back({static_cast<int8_t>(from), static_cast<int8_t>(to), static_cast<int8_t>(t)});
    else
        out.push_back({static_cast<int8_t>(from), static_cast<int8_t>(to), 0});
}

// Every legal move of the side to move.
std::vector<Mv> Legal(const Pos& p)
{
    std::vector<Mv> cand;
    const int s0 = p.side;
    for (int s = 0; s < 64; ++s) {
        const int c = p.sq[s] * s0;
        if (c <= 0)
            continue;
        const int f = File(s), r = Rank(s);
        auto add = [&](int x, int y) {
            cand.push_back({static_cast<int8_t>(s), static_cast<int8_t>(y * 8 + x), 0});
        };
        if (c == P) {
            const int y = r + s0;
            if (On(f, y) && !p.sq[y * 8 + f]) {
                PushPawn(cand, s, y * 8 + f, s0);
                const int start = s0 > 0 ? 1 : 6;
                if (r == start && !p.sq[(y + s0) * 8 + f])
                    add(f, y + s0);
            }
            for (int df : {-1, 1}) {
                if (!On(f + df, y))
                    continue;
                const int t = y * 8 + f + df;
                if (p.sq[t] * s0 < 0 || t == p.ep)
                    PushPawn(cand, s, t, s0);
            }
        } else if (c == N || c == K) {
            for (auto& d : (c == N ? KNIGHT : KING))
                if (On(f + d[0], r + d[1]) && p.sq[(r + d[1]) * 8 + f + d[0]] * s0 <= 0)
                    add(f + d[0], r + d[1]);
        } else {
            auto slide = [&](const int (*dirs)[2]) {
                for (int i = 0; i < 4; ++i)
                    for (int x = f + dirs[i][0], y = r + dirs[i][1]; On(x, y); x += dirs[i][0], y += dirs[i][1]) {
                        const int t = p.sq[y * 8 + x] * s0;
                        if (t > 0)
                            break;
                        add(x, y);
                        if (t < 0)
                            break;
                    }
            };
            if (c == R || c == Q)
                slide(ROOKD);
            if (c == B || c == Q)
                slide(BISHOPD);
        }
    }
    std::vector<Mv> out;
    for (const Mv& m : cand) {
        Pos q;
        Make(p, m, q);
        if (!InCheck(q, s0))
            out.push_back(m);
    }
    return out;
}

struct Key {
    int8_t sq[64];
    int8_t ep;
    int8_t n;
    bool operator==(const Key& o) const { return std::equal(sq, sq + 64, o.sq) && ep == o.ep && n == o.n; }
};
struct KeyHash {
    size_t operator()(const Key& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < 64; ++i)
            h = (h ^ static_cast<uint8_t>(k.sq[i])) * 1099511628211ull;
        h = (h ^ static_cast<uint8_t>(k.ep)) * 1099511628211ull;
        return (h ^ static_cast<uint8_t>(k.n)) * 1099511628211ull;
    }
};
std::unordered_map<Key, bool, KeyHash> g_memo;
uint64_t g_nNodes = 0, g_nLimit = UINT64_MAX;
struct TooLong {};

bool MateIn(const Pos& p, int n);

// Black to move after White's move: true when every reply still loses in n - 1 (or Black is mated).
bool Refuted(const Pos& q, int n)
{
    const std::vector<Mv> replies = Legal(q);
    if (replies.empty())
        return InCheck(q, q.side); // mate; stalemate is no win
    if (n <= 1)
        return false;
    for (const Mv& r : replies) {
        Pos w;
        Make(q, r, w);
        if (!MateIn(w, n - 1))
            return false;
    }
    return true;
}

// White to move: a mate in at most n moves.
bool MateIn(const Pos& p, int n)
{
    Key k;
    std::copy(p.sq, p.sq + 64, k.sq);
    k.ep = p.ep;
    k.n = static_cast<int8_t>(n);
    const auto it = g_memo.find(k);
    if (it != g_memo.end())
        return it->second;
    if (++g_nNodes > g_nLimit)
        throw TooLong();
    bool found = false;
    for (const Mv& m : Legal(p)) {
        Pos q;
        Make(p, m, q);
        if (Refuted(q, n)) {
            found = true;
            break;
        }
    }
    if (g_memo.size() > 20'000'000)
        g_memo.clear();
    g_memo.emplace(k, found);
    return found;
}

std::string FieldName(int s) { return std::string(1, static_cast<char>('a' + File(s))) + static_cast<char>('1' + Rank(s)); }

std::string MoveText(const Pos& p, const Mv& m)
{
    static const char* LETTERS = " PNBRQK";
    const int c = std::abs(p.sq[m.from]);
    std::string t;
    if (c != P)
        t += LETTERS[c];
    const bool capture = p.sq[m.to] != 0 || (c == P && m.to == p.ep);
    t += FieldName(m.from) + (capture ? ":" : "-") + FieldName(m.to);
    if (m.promo)
        t += LETTERS[m.promo];
    return t;
}

bool ParsePlacement(const std::string& fen, Pos& p)
{
    int r = 7, f = 0;
    for (char ch : fen) {
        if (ch == '/') {
            if (f != 8)
                return false;
            --r;
            f = 0;
        } else if (ch >= '1' && ch <= '8') {
            f += ch - '0';
        } else {
            const std::string letters = "pnbrqk";
            const size_t i = letters.find(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
            if (i == std::string::npos || f > 7 || r < 0)
                return false;
            p.sq[r * 8 + f] = static_cast<int8_t>((std::isupper(static_cast<unsigned char>(ch)) ? 1 : -1) * (i + 1));
            ++f;
        }
    }
    return r == 0 && f == 8;
}

} // namespace

int main(int argc, char** argv)
{
    bool bFirst = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--first")
            bFirst = true;
        else if (arg == "--limit" && i + 1 < argc)
            g_nLimit = std::stoull(argv[++i]);
    }
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream in(line);
        std::string fen;
        int n = 0;
        if (!(in >> fen >> n) || n < 1) {
            std::printf("error\n");
            continue;
        }
        Pos p;
        if (!ParsePlacement(fen, p) || KingField(p, 1) < 0 || KingField(p, -1) < 0 || InCheck(p, -1)) {
            std::printf("error\n");
            std::fflush(stdout);
            continue;
        }
        std::vector<std::string> keys;
        g_nNodes = 0;
        try {
            for (const Mv& m : Legal(p)) {
                Pos q;
                Make(p, m, q);
                if (Refuted(q, n)) {
                    keys.push_back(MoveText(p, m));
                    if (bFirst)
                        break;
                }
            }
        } catch (const TooLong&) {
            std::printf("?\n");
            std::fflush(stdout);
            g_memo.clear();
            continue;
        }
        std::sort(keys.begin(), keys.end());
        std::string joined;
        for (const std::string& k : keys)
            joined += (joined.empty() ? "" : ",") + k;
        std::printf("%s\n", joined.empty() ? "-" : joined.c_str());
        std::fflush(stdout);
        g_memo.clear();
    }
    return 0;
}

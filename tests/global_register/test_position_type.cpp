/*
 * Checks how material is named and counted: from board to signature, from signature to type
 * string, from type string to file name, and from register key to number of positions. Signature
 * and key share one code, a hex digit per letter with white before black, doubled at the end. Bad
 * input must be refused or throw an exact message.
 */
#include "register_fixture.h"

#include <stdexcept>

using register_test::Board;

TEST(PositionType, SignaturesNamesAndKeysAgree)
{
    struct TCase {
        const char* men;
        uint64_t signature;
        const char* type;
    };
    // Pp has digits 5 and 10, so 0x5A = 90 and the signature is 180. Five letters are the most a
    // signature holds: QRBNpp keeps its type string but gets 0.
    const TCase cases[] = {
        {"Ke1 ke8", 0, ""},
        {"Ke1 Qd1 ke8", 2, "Q"},
        {"Ke1 Rd1 ke8", 4, "R"},
        {"Ke1 Qd1 Rh1 ke8", 36, "QR"},
        {"Ke1 Pe2 ke8 pe7", 180, "Pp"},
        {"Ke1 Qd1 Rh1 ke8 qd8", 588, "QRq"},
        {"Ke1 Na1 Nb1 Nc1 ke8 pa7", 34964, "NNNp"},
        {"Ke1 Pe2 ke8 na8 nb8", 0x599 * 2, "Pnn"}, // white before black, however the board is scanned
        {"Ke1 Qa1 Rb1 Bc1 Nd1 ke8 pa7", 0x1234A * 2, "QRBNp"},
        {"Ke1 Qa1 Rb1 Bc1 Nd1 ke8 pa7 pb7", 0, "QRBNpp"},
        {"Ke1 Pa2 Pb2 Pc2 ke8 pa7 pb7 pc7", 0, "PPPppp"}, // six men: no register
    };
    for (const TCase& c : cases) {
        auto board = Board(c.men);
        EXPECT_EQ(board->GetMaterialSignature(), c.signature) << c.men;
        EXPECT_EQ(board->GetPositionType(), c.type) << c.men;
        TFieldSet fixed, second;
        // A field is put in first so that the count of 0 below shows that GetRegisterKey empties
        // the set.
        fixed.Add(3);
        EXPECT_EQ(board->GetRegisterKey(fixed, second), c.signature) << c.men;
        EXPECT_EQ(fixed.m_cCount, 0);
        std::string decoded;
        EXPECT_TRUE(DecodeRegisterKey(c.signature, decoded));
        // Signature 0 stands for bare kings and for too many men alike, so it decodes to an empty
        // name and the type cannot be got back from it.
        if (c.signature)
            EXPECT_EQ(decoded, c.type) << c.men;
        else
            EXPECT_EQ(decoded, "");
    }
}

TEST(PositionType, FileNamesKeepBlackLettersApart)
{
    // The underscore follows a black man's letter, so QR and Qr stay two files even where the file
    // system ignores case. The b in b1 names a field and gets none.
    const std::pair<const char*, const char*> cases[] = {
        {"QRq", "QRq_"}, {"nn", "n_n_"}, {"Pp", "Pp_"}, {"QQ", "QQ"}, {"p(e5)", "p_(e5)"}, {"Q+ke8", "Q+k_e8"},
        {"q(a1b1)+kh8", "q_(a1b1)+k_h8"},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(PosTypeToFileName(type), name) << type;
}

TEST(PositionType, RemovingLetters)
{
    EXPECT_EQ(RemoveFromPosType("QRq", 'q'), "QR");
    // Only one of the two equal letters goes.
    EXPECT_EQ(RemoveFromPosType("RRr", 'R'), "Rr");
    try {
        RemoveFromPosType("QR", 'q');
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error in RemoveFromPosType: pos.type QR does not contain q");
    }
    EXPECT_EQ(GetIndexToRemoveToObtainOtherPosType("QRq", "Qq"), 1);
    // No single removal turns QRq into Bq, which gives -1; a name two letters shorter, as below,
    // throws instead.
    EXPECT_EQ(GetIndexToRemoveToObtainOtherPosType("QRq", "Bq"), -1);
    try {
        GetIndexToRemoveToObtainOtherPosType("QRq", "Q");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error in GetIndexToRemoveToObtainOtherPosType: QRq and Q passed to function");
    }
}

TEST(PositionType, KeysThatNameNoStandardTypeAreRefused)
{
    // Odd custom keys hold digits outside the letter table (0 and 13..15).
    std::string name = "stale";
    // Without their lowest bit and halved, 0x21 and 2 << 4 both leave 0x10, whose last digit is 0,
    // while 0x1B leaves 13 and 0x1F leaves 15. The name starts non-empty so that the first refusal
    // shows it being cleared.
    for (uint64_t key : {uint64_t{0x1F}, uint64_t{0x21}, uint64_t{0x1B}, uint64_t{2} << 4, ~uint64_t{0}}) {
        EXPECT_FALSE(DecodeRegisterKey(key, name)) << key;
        EXPECT_EQ(name, "");
        EXPECT_EQ(RegisterKeyToText(key).front(), '#') << key;
    }
    EXPECT_EQ(RegisterKeyToText(0x1F), "#1f");
    EXPECT_EQ(RegisterKeyToText(588), "QRq");
    // The letters X and x decode, though no board has them.
    EXPECT_TRUE(DecodeRegisterKey((11 * 16 + 12) * 2, name));
    EXPECT_EQ(name, "Xx");

    // A register of such a key has no name, so it never loads.
    TGlobalRegister reg(0x1F);
    EXPECT_EQ(reg.m_sPosType, "");
    EXPECT_FALSE(reg.Load(false, false));
}

TEST(PositionType, CountsAndLetters)
{
    struct TCase {
        uint64_t key;
        uint64_t count;
        uint8_t men;
        bool bRepeated;
    };
    // Counts are products of the men's field ranges, so placements with two men on one field are
    // included. Q and q are different letters, hence no repeat in QRq.
    const TCase cases[] = {
        {2, 40960, 3, false},                                   // Q: 10 x 64 x 64
        {10, 98304, 3, false},                                  // P: 32 x 64 x 48
        {180, 98304ull * 48, 4, false},                         // Pp
        {588, 167772160, 5, false},                             // QRq
        {0x22 * 2, 10ull * 64 * 64 * 64, 4, true},              // RR
        {0x2444A * 2, 32ull * 64 * 64 * 64 * 64 * 64 * 48, 7, true}, // RNNNp: the pawn counts 48 fields
    };
    for (const TCase& c : cases) {
        TGlobalRegister reg(c.key);
        EXPECT_EQ(reg.GetPositionCount(), c.count) << reg.m_sPosType;
        EXPECT_EQ(reg.GetMenCount(), c.men) << reg.m_sPosType;
        EXPECT_EQ(reg.HasRepeatedFigureLetter(), c.bRepeated) << reg.m_sPosType;
    }

    // Runs of equal letters ranked as combinations.
    TGlobalRegister rooks((0x2277) * 2); // RRrr
    ASSERT_EQ(rooks.m_sPosType, "RRrr");
    ASSERT_TRUE(rooks.CreateCombinationMappings());
    rooks.m_bCombinationIndex = true;
    // Two equal rooks as a set take 64 * 63 / 2 = 2016 places instead of 64 * 64 = 4096; two pawns
    // on 48 fields take 48 * 47 / 2 = 1128.
    EXPECT_EQ(rooks.GetPositionCount(), 10ull * 64 * 2016 * 2016);
    TGlobalRegister pawns((0x55AA) * 2); // PPpp
    ASSERT_TRUE(pawns.CreateCombinationMappings());
    pawns.m_bCombinationIndex = true;
    EXPECT_EQ(pawns.GetPositionCount(), 32ull * 64 * 1128 * 1128);
    // Fewer than six men, or no two equal letters: no combinations.
    TGlobalRegister qrq(588);
    EXPECT_FALSE(qrq.CreateCombinationMappings());
    TGlobalRegister mixed(0x12346 * 2); // QRBNq
    EXPECT_FALSE(mixed.CreateCombinationMappings());
}

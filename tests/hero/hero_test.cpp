// The hero's layers and missiles, by how they relate: every layer shows a generated
// picture, facing left shows the right-facing picture turned over and the layers placed as
// in a mirror, the ground's layers keep to the ground and the jump while the others follow
// the hero, the pools are as large as the saved game's record of them, and a shot crosses
// the whole view before it frees itself.
#include "world/hero/hero_missiles.h"
#include "world/hero/hero_weapons.h"
#include "world/pictures.h"
#include "world/save_records.h"
#include "world/world_fixture.h"

#include <map>

namespace {

constexpr HeroLayer kLayers[] = {HeroLayer::B,  HeroLayer::W,   HeroLayer::S,   HeroLayer::BSh,
                                 HeroLayer::Sh, HeroLayer::Lie, HeroLayer::Sit, HeroLayer::Die};
// Layers beside the on-foot ones that the hero places: he in his armor, he lying down.
constexpr Handle HeroLook::*kPlaced[] = {
    &HeroLook::BSprite,  &HeroLook::WSprite,   &HeroLook::SSprite,   &HeroLook::BShSprite,
    &HeroLook::ShSprite, &HeroLook::LieSprite, &HeroLook::DieSprite, &HeroLook::ArmorSprite};
// The layers of the ground under the hero; the others follow the hero himself.
bool OfTheGround(Handle HeroLook::*s) {
    return s == &HeroLook::BShSprite || s == &HeroLook::ShSprite;
}

class HeroTest : public WorldFixture {
  protected:
    void SetUp() override {
        WorldFixture::SetUp();
        SetUpWorld(*P);
        H().GroundY = -8;
    }
    TVector2 At(Handle s) { return E().sprite(s).location; }
    // Where each of kPlaced stands now, in its order.
    std::vector<TVector2> Places() {
        std::vector<TVector2> at;
        for (auto s : kPlaced) at.push_back(At(HL().*s));
        return at;
    }
    std::string Shows(Handle s) { return E().sprite(s).texturePath; }
    Picture PictureOf(Handle sprite) {
        return ReadPicture(std::filesystem::path(KORVANTA_BUILD_DIR) / Shows(sprite));
    }
    // Every layer's picture now, by layer.
    std::map<HeroLayer, std::string> Pictures() {
        std::map<HeroLayer, std::string> shown;
        for (HeroLayer l : kLayers) shown[l] = Shows(SpriteOf(HL(), l));
        return shown;
    }
    // Turned to face left, every layer shows its right-facing picture at the same frame
    // turned over; turned back, the same pictures as before.
    void ExpectMirroredByTurning() {
        ASSERT_EQ(H().FacingRight, 1);
        std::map<HeroLayer, Picture> right;
        const auto rightNames = Pictures();
        for (HeroLayer l : kLayers) right[l] = PictureOf(SpriteOf(HL(), l));
        H().Face(0);
        for (HeroLayer l : kLayers) {
            SCOPED_TRACE(Shows(SpriteOf(HL(), l)));
            EXPECT_NE(Shows(SpriteOf(HL(), l)), rightNames.at(l));
            EXPECT_TRUE(PictureOf(SpriteOf(HL(), l)) == right[l].Mirrored());
        }
        H().Face(1);
        EXPECT_EQ(Pictures(), rightNames);
    }
};

TEST_F(HeroTest, ABuiltHeroFacesRightAndEveryLayerShowsAGeneratedPicture) {
    EXPECT_EQ(H().FacingRight, 1);
    for (Handle s :
         {HL().BSprite, HL().WSprite, HL().SSprite, HL().BShSprite, HL().ShSprite, HL().LieSprite,
          HL().SitSprite, HL().DieSprite, HL().ArmorSprite, HL().SplashCSprite})
        EXPECT_TRUE(E().texture(E().sprite(s).texture).loaded) << Shows(s);
    ExpectMirroredByTurning();
}

TEST_F(HeroTest, ThePoolsAreBuiltFreeAndAsLargeAsTheSavedGamesRecordOfThem) {
    const HeroRecord saved;
    EXPECT_EQ(H().MissilesA.size(), saved.MissilesA.size());
    EXPECT_EQ(H().MissilesB.size(), saved.MissilesB.size());
    EXPECT_EQ(H().MissilesC.size(), saved.MissilesC.size());
    EXPECT_EQ(H().MissilesE.size(), saved.MissilesE.size());
    EXPECT_EQ(H().MissilesS.size(), saved.MissilesS.size());
    size_t missiles = 0;
    H().ForEachMissile([&](TMissile& m) {
        ++missiles;
        EXPECT_EQ(m.MissileFree, 1);
        EXPECT_EQ(m.BuiltFacing, 1);
        EXPECT_GT(m.MissileHalfWidth, 0);
    });
    for (const auto* pool :
         {&HL().MissilesA, &HL().MissilesB, &HL().MissilesC, &HL().MissilesE, &HL().MissilesS})
        for (Handle m : *pool) EXPECT_TRUE(E().texture(E().sprite(m).texture).loaded) << Shows(m);
    EXPECT_EQ(missiles, saved.MissilesA.size() + saved.MissilesB.size() + saved.MissilesC.size() +
                            saved.MissilesE.size() + saved.MissilesS.size());
    // The flame reaches further and turns slower along its length.
    ASSERT_GT(H().Flames.size(), 1u);
    for (size_t i = 0; i + 1 < H().Flames.size(); ++i) {
        EXPECT_LT(H().Flames[i].Reach, H().Flames[i + 1].Reach) << i;
        EXPECT_GT(H().Flames[i].TurnRate, H().Flames[i + 1].TurnRate) << i;
        EXPECT_TRUE(E().particle(HL().Flames[i].Particle).exists) << i;
    }
}

TEST_F(HeroTest, LayersMirrorWithTheFacingAndTheGroundsKeepToTheGround) {
    H().X = 2;
    H().Y = -8;
    H().PlaceLayers();
    const auto right = Places();

    H().Face(0);
    H().PlaceLayers();
    for (size_t i = 0; i < std::size(kPlaced); ++i) {
        const Handle s = HL().*kPlaced[i];
        EXPECT_NEAR(At(s).x - 2, -(right[i].x - 2), 1e-5) << s;
        EXPECT_NEAR(At(s).y, right[i].y, 1e-5) << s;
    }
    H().Face(1);

    // Moved along and up (standing on something 1.5 higher): the hero's layers go with him,
    // the ground's with the ground.
    H().X = 5;
    H().Y = -6.5L;
    H().SupportLift = 1.5L;
    H().PlaceLayers();
    for (size_t i = 0; i < std::size(kPlaced); ++i) {
        const Handle s = HL().*kPlaced[i];
        EXPECT_NEAR(At(s).x - right[i].x, 3, 1e-5) << s;
        EXPECT_NEAR(At(s).y - right[i].y, 1.5, 1e-5) << s;
    }

    // Rising, the hero's layers follow his Y and the ground's stay; the ground's follow the
    // jump's steps instead, which leave the hero's where his Y has them.
    const auto standing = Places();
    H().Y += 2;
    H().PlaceLayers();
    for (size_t i = 0; i < std::size(kPlaced); ++i) {
        const Handle s = HL().*kPlaced[i];
        EXPECT_NEAR(At(s).y - standing[i].y, OfTheGround(kPlaced[i]) ? 0 : 2, 1e-5) << s;
    }
    H().JumpStep = 20;
    H().PlaceLayers();
    for (size_t i = 0; i < std::size(kPlaced); ++i) {
        const Handle s = HL().*kPlaced[i];
        if (OfTheGround(kPlaced[i]))
            EXPECT_GT(At(s).y, standing[i].y) << s;
        else
            EXPECT_NEAR(At(s).y - standing[i].y, 2, 1e-5) << s;
    }
}

TEST_F(HeroTest, HiddenLayersAreStillPlaced) {
    H().Pose(kOnFootHidden);
    H().X = -4;
    H().PlaceLayers();
    EXPECT_FALSE(E().sprite(HL().BSprite).visible);
    EXPECT_NEAR(At(HL().BSprite).x, -4, 1e-6);
}

TEST_F(HeroTest, AimTurnsTheUpperBodyAlone) {
    const int textures = E().textureCount();
    const auto built = Pictures();
    H().SetAim(4);
    EXPECT_EQ(H().WFrame, 4);
    const auto aimed = Pictures();
    for (HeroLayer l : kLayers) {
        const bool upper = l == HeroLayer::B || l == HeroLayer::BSh || l == HeroLayer::W;
        EXPECT_EQ(aimed.at(l) != built.at(l), upper) << aimed.at(l);
    }
    H().SetAim(4);
    EXPECT_EQ(Pictures(), aimed);
    ExpectMirroredByTurning();
    EXPECT_EQ(E().textureCount(), textures); // swaps make no textures
}

TEST_F(HeroTest, TurningRetexturesEveryLayerAtItsFrame) {
    H().SetAim(2);
    H().LegsFrame = 6;
    H().DieFrame = 3;
    ExpectMirroredByTurning();
}

TEST_F(HeroTest, StartWalkTurnsAndWalksFromTheFirstStep) {
    const std::string firstStep = Shows(HL().SSprite);
    H().LegsFrame = 3;
    EXPECT_NE(Shows(HL().SSprite), firstStep);
    H().StartWalk(0);
    EXPECT_EQ(H().FacingRight, 0);
    EXPECT_EQ(H().Walking, 1);
    EXPECT_EQ(H().LegsFrame, 1);
    H().Face(1);
    EXPECT_EQ(Shows(HL().SSprite), firstStep);
    H().Falling = 1;
    H().StartWalk(0);
    EXPECT_EQ(H().Walking, 0);
}

// Fired at the view's left edge, a shot flies level at a steady speed and crosses the whole
// view (32 units) before it frees itself.
TEST_F(HeroTest, AShotFliesLevelAcrossTheViewBeforeItFreesItself) {
    TMissile& m = *H().MissilesA[0];
    m.MissileFree = 0;
    m.MissileAngle = 0;
    m.MissileX = -16;
    m.MissileY = 0;
    long double step = 0, last = m.MissileX;
    int frames = 0;
    for (; frames < 1000 && !m.MissileFree; ++frames) {
        m.Update();
        if (m.MissileFree) break;
        if (frames == 0) step = m.MissileX - last;
        EXPECT_NEAR(m.MissileX - last, step, 1e-12) << frames;
        EXPECT_EQ(m.MissileY, 0);
        last = m.MissileX;
    }
    ASSERT_EQ(m.MissileFree, 1) << "never freed";
    EXPECT_GT(step, 0);
    EXPECT_GT(last, 16 + m.MissileHalfWidth) << "freed in the view after " << frames << " frames";
}

TEST_F(HeroTest, ALevelShotStopsAtAPropAndAnUpwardShotPassesOver) {
    auto box = std::make_unique<TBox>(*P);
    box->Build();
    box->X = 3;
    box->Y = 0;
    G().Props.push_back(std::move(box));
    TMissile& level = *H().MissilesA[0];
    TMissile& up = *H().MissilesA[1];
    for (auto [m, angle] :
         {std::pair{&level, AimAngle(1, true)}, std::pair{&up, AimAngle(2, true)}}) {
        m->MissileFree = 0;
        m->MissileAngle = angle;
        m->MissileX = m->MissileY = 0;
    }
    for (int i = 0; i < 4; ++i) {
        level.Update();
        up.Update();
    }
    EXPECT_EQ(level.MissileFree, 1);
    EXPECT_EQ(up.MissileFree, 0);
}

} // namespace

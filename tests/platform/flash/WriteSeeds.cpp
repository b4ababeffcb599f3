// Writes the player fuzzer's seed movies into the directory given: the client's movie and a
// few small ones using every kind of tag the writer makes.
#include <string>

#include "tools/swfwriter/Movies.h"
#include "tools/swfwriter/SwfWriter.h"

int main(int argc, char** argv) {
    // Exit code 2 marks a wrong argument count, apart from 1 for a failed write.
    if (argc != 2) return 2;
    const std::string dir = argv[1];
    bool ok = swf::WriteFile(dir + "/dao.swf", swf::DaoMovie());

    swf::MovieWriter movie(24, 16, 12);
    const std::uint16_t bitmap = movie.Bitmap(2, 2, {0xFF102030, 0x80405060, 0, 0xFFFFFFFF});
    swf::ShapeBuilder s;
    s.Ellipse(8, 8, 6, 5, s.SolidFill(0xC0FF0000), s.Line(1.5, 0xFF000000));
    s.Rect(14, 2, 8, 8, s.BitmapFill(bitmap, 14, 2, 2, false, true));
    const std::uint16_t shape = movie.Shape(s);
    // The sprite's id is known only once EndSprite returns it, so the main timeline can place it
    // only after that call. Its own frames reuse the shape defined before it.
    movie.BeginSprite();
    movie.Place(1, shape, swf::Transform::Scale(0.5, 0.5));
    movie.ShowFrame();
    movie.Move(1, swf::Transform::Rotate(30, 4, 4));
    movie.Label("turn");
    movie.ShowFrame();
    const std::uint16_t sprite = movie.EndSprite();
    movie.Place(1, shape);
    movie.Place(2, sprite, swf::Transform::Translate(2, 2), std::nullopt, "a");
    movie.ShowFrame();
    swf::ColorMix mix;
    mix.mul[0] = 128;
    mix.add[2] = 40;
    movie.Move(1, swf::Transform::Translate(1, 1), mix);
    movie.FSCommand("end", "now");
    movie.GotoFrame(0);
    movie.ShowFrame();
    movie.Remove(2);
    movie.Stop();
    movie.ShowFrame();
    // The write stands before "&& ok" so that plain.swf is still attempted when dao.swf could not
    // be written. Either failure makes the exit code 1.
    ok = swf::WriteFile(dir + "/plain.swf", movie.Finish(false)) && ok;
    return ok ? 0 : 1;
}

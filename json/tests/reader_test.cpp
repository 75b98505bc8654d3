// Reading records from JSON text and from parsed values: forms, presence, errors and limits.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "compact_records.hpp"
#include "test_records.hpp"
#include "test_support.hpp"

namespace vel::json::testing {
namespace {

// One text mixes the accepted forms: a point as object and as array, a color by its JSON name
// `navy`, which prints as `blue`, and variants as bare string, object and array payload.
TEST(ReadRecord, NestedShapesRoundTrip) {
  const char* text =
      R"({"points":[{"x":1,"y":2},[3,4]],"counts":{"a":1},"color":"navy",)"
      R"("shapes":["Nothing",{"Dot":{"x":1,"y":1}},{"Corner":[1,2]},{"Label":"x"}],)"
      R"("extra":{"b":[1,-2,1.5,null,true]},"password":"pw"})";
  auto r = from_text<Bag>(text);
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(printed(r.value()),
            R"(Bag { points: [Point { x: 1, y: 2 }, Point { x: 3, y: 4 }], counts: {"a": 1}, color: Some(blue), )"
            R"(shapes: [Nothing, Dot(Point { x: 1, y: 1 }), Corner { x: 1, y: 2 }, Label("x")], )"
            R"(extra: Object {"b": Array [Number(1), Number(-2), Number(1.5), Null, Bool(true)]}, )"
            R"(password: Some(<redacted>) })");
  // Values are compared, not texts, because the writer is free to choose another form than the
  // input had, such as for the point given as `[3,4]`.
  auto again = from_text<Bag>(to_json_text(r.value()));
  ASSERT_TRUE(again.ok()) << again.error().text();
  EXPECT_EQ(again.value(), r.value());
  // The same text goes through nlohmann's parser first, so both sources have to build an equal
  // record.
  auto from_parsed = from_value<Bag>(nlohmann::json::parse(text));
  ASSERT_TRUE(from_parsed.ok()) << from_parsed.error().text();
  EXPECT_EQ(from_parsed.value(), r.value());
}

TEST(ReadRecord, RecursionThroughBoxAndList) {
  auto t = from_text<Tree>(R"({"name":"a","left":{"name":"b"},"children":[{"name":"c"}]})");
  ASSERT_TRUE(t.ok()) << t.error().text();
  EXPECT_EQ(printed(t.value()),
            R"(Tree { name: "a", left: Some(Tree { name: "b", left: None, children: [] }), )"
            R"(children: [Tree { name: "c", left: None, children: [] }] })");
  Tree copy = t.value();
  // If the copy shared its box with the original, this assignment would rename the original's
  // child too.
  copy.left->get().name = "changed";
  EXPECT_EQ(t.value().left->get_if()->name, "b");  // copies are deep
  EXPECT_NE(copy, t.value());
}

TEST(ReadRecord, ObjectFormPresenceAndKeys) {
  // Only declared fields may not repeat: the unknown `z` comes twice without harm. A second `x` is
  // refused at its key, column 10, before its value is looked at. Missing fields are known only at
  // the closing brace, so `{}` fails at column 2.
  const Case cases[] = {
      {R"({"y":2,"x":1})", "ok: Point { x: 1, y: 2 }"},
      {R"({"x":1,"y":2,"z":[{"deep":[1,2,{"a":null}]}],"z":5})", "ok: Point { x: 1, y: 2 }"},
      {R"({})", "missing field `x` at line 1 column 2"},
      {R"({"y":1})", "missing field `x` at line 1 column 7"},
      {R"({"x":1,"x":2})", "duplicate field `x` at line 1 column 10"},
      {R"({"x":"a","x":2})", "invalid type: string \"a\", expected i32 at line 1 column 8"},  // first error wins
      {R"(null)", "invalid type: null, expected struct Point at line 1 column 4"},
      {R"("p")", "invalid type: string \"p\", expected struct Point at line 1 column 3"},
      {R"(1.5)", "invalid type: floating point `1.5`, expected struct Point at line 1 column 3"},
      {R"(true)", "invalid type: boolean `true`, expected struct Point at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Point>(c.input), c.expected) << c.input;
}

// Keys found in and out of declaration order, keys the table must tell apart, escaped keys,
// numbers taken inline and by the full scan, and text that ends inside a key or after it.
TEST(ReadRecord, KeysNumbersAndCutTextAtTheKeyTable) {
  // The first two keys have the same length, the same letters and the same first, middle and last
  // byte; only `x` and `y` change places. The unknown keys are near misses: `axcyb` and
  // `...sixteeN` differ from a field in the last byte alone, and the empty key has no byte to look
  // at. None of them may land in a field. The escaped spellings must still find theirs, and count
  // as duplicates of the plain ones.
  const Case cases[] = {
      {R"({"axcya":1,"aycxa":2,"a_key_longer_than_sixteen":3,"b":4})",
       "ok: Keys { axcya: 1, aycxa: 2, a_key_longer_than_sixteen: 3, b: 4 }"},
      {R"({"b":4,"a_key_longer_than_sixteen":3,"aycxa":2,"axcya":1})",
       "ok: Keys { axcya: 1, aycxa: 2, a_key_longer_than_sixteen: 3, b: 4 }"},
      {R"({"azcza":9,"axcyb":9,"a_key_longer_than_sixteeN":9,"c":9,"":9,"axcya":1,"aycxa":2,"a_key_longer_than_sixteen":3,"b":4})",
       "ok: Keys { axcya: 1, aycxa: 2, a_key_longer_than_sixteen: 3, b: 4 }"},
      {R"({"a\u0078cya":1,"aycxa":2,"a_key_longer_than_si\u0078teen":3,"b":4})",
       "ok: Keys { axcya: 1, aycxa: 2, a_key_longer_than_sixteen: 3, b: 4 }"},
      {R"({"axcya":1,"ax\u0063ya":2})", "duplicate field `axcya` at line 1 column 23"},
      {R"({ "axcya" : 1 , "aycxa" :2,"a_key_longer_than_sixteen":3,"b":4,"b":5})",
       "duplicate field `b` at line 1 column 66"},
      {R"({"axcya":1,"aycxa":2,"a_key_longer_than_sixteen":3})",
       "missing field `b` at line 1 column 51"},
      {R"({"axcya":1,"aycxa":2,"a_key_longer_than_sixteen":3,"b")",
       "EOF while parsing an object at line 1 column 54"},
      {R"({"axcya":1,"aycxa":2,"a_key_longer_than_sixteen":3,"b":)",
       "EOF while parsing a value at line 1 column 55"},
      {R"({"axcya":1,"aycxa":2,"a_key_longer_than_sixteen":3,"b)",
       "EOF while parsing a string at line 1 column 53"},
      {R"({"axcya":1,"aycxa)", "EOF while parsing a string at line 1 column 17"},
      {R"({"axcya":1,"aycxa"x)", "expected `:` at line 1 column 19"},
      {R"({"axcya":1,"aycxa":-0,"b":1})",
       "invalid type: floating point `-0.0`, expected i32 at line 1 column 21"},
      {R"({"axcya":012})", "invalid number at line 1 column 11"},
      {R"({"axcya":-2147483648,"aycxa":2147483647,"a_key_longer_than_sixteen":-2147483649,"b":1})",
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 79"},
      {R"({"axcya":1e2})",
       "invalid type: floating point `100.0`, expected i32 at line 1 column 12"},
      {R"({"axcya":99999999999999999999})",
       "invalid value: integer `99999999999999999999`, expected i32 at line 1 column 29"},
      {R"({"axcya":-9223372036854775809})",
       "invalid value: integer `-9223372036854775809`, expected i32 at line 1 column 29"},
      {R"({"axcya":1.})", "invalid number at line 1 column 12"},
      {R"({"axcya":-})", "invalid number at line 1 column 11"},
      {R"({"axcya":1)", "EOF while parsing an object at line 1 column 10"},
      {R"({"axcya":1})", "missing field `aycxa` at line 1 column 11"},
  };
  // The cut texts show which part was open: within the key `b` it is a string (column 53), after
  // its closing quote an object (54), after the colon a value (55). Integers too long for 64 bits
  // are still reported as integers with the digits of the input, while `-0` and `1e2` count as
  // floating point and so have the wrong type for an i32.
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Keys>(c.input), c.expected) << c.input;
}

// Members in declaration order are taken one after another; any other member (out of order,
// unknown, repeated, with white space before its colon) is taken from where the order broke.
TEST(ReadRecord, FieldsInOrderThenAnyOther) {
  // The unknown `zz` holds a `b` of its own, which has to be skipped with it: taken as the field,
  // it would make the later `b` a duplicate. When several fields are missing, the first in
  // declaration order is named, here `a_key_longer_than_sixteen` rather than `b`.
  const Case cases[] = {
      {R"({"axcya":1,"b":4,"aycxa":2,"a_key_longer_than_sixteen":3})",
       "ok: Keys { axcya: 1, aycxa: 2, a_key_longer_than_sixteen: 3, b: 4 }"},
      {R"({"axcya":1,"aycxa":2,"zz":{"b":1},"a_key_longer_than_sixteen":3,"b":4})",
       "ok: Keys { axcya: 1, aycxa: 2, a_key_longer_than_sixteen: 3, b: 4 }"},
      {R"({"axcya":1,"aycxa" :2,"a_key_longer_than_sixteen":3,"b":4})",
       "ok: Keys { axcya: 1, aycxa: 2, a_key_longer_than_sixteen: 3, b: 4 }"},
      {R"({"axcya":1,"aycxa":2,"axcya":5})", "duplicate field `axcya` at line 1 column 28"},
      {R"({"axcya":1,"aycxa":2,"a_key_longer_than_sixteen":3,"b":4,"aycxa":1})",
       "duplicate field `aycxa` at line 1 column 64"},
      {R"({"axcya":1,"aycxa":"2"})", "invalid type: string \"2\", expected i32 at line 1 column 22"},
      {R"({"axcya":1,"aycxa":2})", "missing field `a_key_longer_than_sixteen` at line 1 column 21"},
      {R"({"axcya":1,"aycxa":2,})", "trailing comma at line 1 column 22"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Keys>(c.input), c.expected) << c.input;
}

TEST(ReadRecord, OptionalAndDefaultedFields) {
  // Null empties an optional field even where the default is a value: `flag` is Some(true) when
  // absent and None when null. `port` has a default but is not optional, so null is a type error
  // there. A field that was given as null has still been seen, and a second `note` is a duplicate.
  const Case cases[] = {
      {R"({"name":"n"})", R"(ok: Settings { name: "n", note: None, port: 8080, flag: Some(true) })"},
      {R"({"name":"n","note":null,"flag":null})", R"(ok: Settings { name: "n", note: None, port: 8080, flag: None })"},
      {R"({"name":"n","note":"x","port":1,"flag":false})",
       R"(ok: Settings { name: "n", note: Some("x"), port: 1, flag: Some(false) })"},
      {R"({"name":"n","port":null})", "invalid type: null, expected u16 at line 1 column 23"},
      {R"({"name":null})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"note":null,"note":null,"name":""})", "duplicate field `note` at line 1 column 19"},
      // positional form: optional fields take an element, trailing defaulted fields may be left off
      {R"(["n",null])", R"(ok: Settings { name: "n", note: None, port: 8080, flag: Some(true) })"},
      {R"(["n",null,7])", R"(ok: Settings { name: "n", note: None, port: 7, flag: Some(true) })"},
      {R"(["n",null,7,null])", R"(ok: Settings { name: "n", note: None, port: 7, flag: None })"},
      {R"(["n"])", "invalid length 1, expected struct Settings with 4 elements at line 1 column 5"},
      {R"([])", "invalid length 0, expected struct Settings with 4 elements at line 1 column 2"},
      {R"(["n",null,7,null,5])", "trailing characters at line 1 column 18"},
      {R"(["n",null,7,null,])", "trailing comma at line 1 column 18"},
  };
  // By position, `note` must have its element although an object may leave it out, because fields
  // after it are found by counting. So `["n"]` is too short, while `["n",null]` leaves port and
  // flag at their defaults. A fifth element is refused where it begins, at column 18.
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Settings>(c.input), c.expected) << c.input;
}

TEST(ReadRecord, RecordWithoutFields) {
  // With no fields to match, every object member is skipped as unknown, even a repeated one. An
  // array has no such room: its first element is already one too many.
  const Case cases[] = {
      {R"({})", "ok: Empty"},
      {R"({"a":[1,{"b":2}],"a":3})", "ok: Empty"},
      {R"([])", "ok: Empty"},
      {R"([1])", "trailing characters at line 1 column 2"},
      {R"(null)", "invalid type: null, expected struct Empty at line 1 column 4"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Empty>(c.input), c.expected) << c.input;
}

TEST(ReadScalars, IntegerWidthsAndFloats) {
  // Each width is tried at a bound and one step past it. Out of range is an invalid value, but a
  // number with a fraction or exponent is an invalid type, even when it is whole like `1.0` or
  // `1e0`. A list or map of the wrong type is refused before its bracket is taken, so `{"u8":[1]}`
  // reports column 6, that of the colon.
  const Case cases[] = {
      {R"({"u8":255})", "ok"},
      {R"({"u8":256})", "invalid value: integer `256`, expected u8 at line 1 column 9"},
      {R"({"u8":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 8"},
      {R"({"u8":1.0})", "invalid type: floating point `1.0`, expected u8 at line 1 column 9"},
      {R"({"u8":1e0})", "invalid type: floating point `1.0`, expected u8 at line 1 column 9"},
      {R"({"u8":"1"})", "invalid type: string \"1\", expected u8 at line 1 column 9"},
      {R"({"u8":[1]})", "invalid type: sequence, expected u8 at line 1 column 6"},
      {R"({"u16":65535})", "ok"},
      {R"({"u16":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 12"},
      {R"({"u32":4294967295})", "ok"},
      {R"({"u32":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 17"},
      {R"({"u64":18446744073709551615})", "ok"},
      {R"({"u64":18446744073709551616})",
       "invalid value: integer `18446744073709551616`, expected u64 at line 1 column 27"},
      {R"({"i8":-128})", "ok"},
      {R"({"i8":-129})", "invalid value: integer `-129`, expected i8 at line 1 column 10"},
      {R"({"i8":128})", "invalid value: integer `128`, expected i8 at line 1 column 9"},
      {R"({"i16":-32768})", "ok"},
      {R"({"i16":32768})", "invalid value: integer `32768`, expected i16 at line 1 column 12"},
      {R"({"i32":-2147483648})", "ok"},
      {R"({"i32":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 17"},
      {R"({"i32":-0})", "invalid type: floating point `-0.0`, expected i32 at line 1 column 9"},
      {R"({"i64":-9223372036854775808})", "ok"},
      {R"({"i64":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 26"},
      {R"({"i64":-9223372036854775809})",
       "invalid value: integer `-9223372036854775809`, expected i64 at line 1 column 27"},
      {R"({"f32":true})", "invalid type: boolean `true`, expected f32 at line 1 column 11"},
      {R"({"f64":"1"})", "invalid type: string \"1\", expected f64 at line 1 column 10"},
      {R"({"f64":1e400})", "number out of range at line 1 column 12"},
      {R"({"f64":-1e400})", "number out of range at line 1 column 13"},
      {R"({"flag":1})", "invalid type: integer `1`, expected a boolean at line 1 column 9"},
      {R"({"flag":"true"})", "invalid type: string \"true\", expected a boolean at line 1 column 14"},
      {R"({"text":5})", "invalid type: integer `5`, expected a string at line 1 column 9"},
      {R"({"text":{}})", "invalid type: map, expected a string at line 1 column 8"},
  };
  for (const auto& c : cases) {
    std::string got = text_outcome<Scalars>(c.input);
    // A success would print the whole record; these rows are only about acceptance, so it is cut
    // to `ok`. Errors stay whole and are compared to the last column.
    if (got.rfind("ok:", 0) == 0) got = "ok";
    EXPECT_EQ(got, c.expected) << c.input;
  }
}

// read_text gives back an error or nothing, so ASSERT_FALSE means that the read succeeded.
TEST(ReadScalars, FloatValues) {
  Scalars s;
  ASSERT_FALSE(read_text(R"({"f32":3,"f64":0.1})", s));
  EXPECT_EQ(s.f32, 3.0f);
  EXPECT_EQ(s.f64, 0.1);
  // 1e39 is too large for a float but fits a double, so it becomes infinity without an error; only
  // a number beyond double, such as 1e400, is out of range. 1e-400 is too small for a double and
  // becomes zero.
  ASSERT_FALSE(read_text(R"({"f32":1e39,"f64":1e-400})", s));
  EXPECT_TRUE(std::isinf(s.f32));
  EXPECT_EQ(s.f64, 0.0);
  // 16777217 is 2^24 + 1, which a float cannot hold; it lies halfway between two floats and goes
  // to the even one, 16777216. Integers are accepted for both float fields, also 2^64, which fits
  // no 64-bit integer.
  ASSERT_FALSE(read_text(R"({"f32":16777217,"f64":18446744073709551616})", s));
  EXPECT_EQ(s.f32, 16777216.0f);
  EXPECT_EQ(s.f64, 18446744073709551616.0);
  // This double lies just below the smallest normal one, where a careless conversion is easily off
  // by one unit. The fields also come in reverse order here.
  ASSERT_FALSE(read_text(R"({"f64":2.2250738585072011e-308,"f32":0.1})", s));
  EXPECT_EQ(s.f64, 2.2250738585072011e-308);
  EXPECT_EQ(s.f32, 0.1f);
}

TEST(ReadScalars, BigIntegersAsFloatOption) {
  ReadOptions o;
  o.big_integers_as_float = true;
  // 2^64 is one past the largest u64. With the option on it becomes a float and so has the wrong
  // type, where the default calls it an integer out of range. The largest u64 itself stays an
  // integer and is accepted.
  EXPECT_EQ(text_outcome<Scalars>(R"({"u64":18446744073709551616})", o),
            "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 27");
  EXPECT_EQ(text_outcome<Scalars>(R"({"u64":18446744073709551615})", o).substr(0, 3), "ok:");
}

TEST(ReadEnum, UnitEnumerationForms) {
  // A variant is named by a string or by an object with that one key and a null value. The names
  // are the JSON ones, so the printed `Red` is unknown. After the null only a closing brace may
  // follow; a comma is reported at the byte before it, hence column 13 for a comma at 14.
  const Case cases[] = {
      {R"("red")", "ok: Red"},
      {R"("navy")", "ok: blue"},
      {R"({"green":null})", "ok: green"},
      {R"( { "green" : null } )", "ok: green"},
      {R"("Red")", "unknown variant `Red`, expected one of `red`, `green`, `blue` at line 1 column 5"},
      {R"({"teal":null})", "unknown variant `teal`, expected one of `red`, `green`, `blue` at line 1 column 7"},
      {R"({"green":0})", "invalid type: integer `0`, expected unit at line 1 column 10"},
      {R"({"green":null,"red":null})", "expected value at line 1 column 13"},
      {R"({})", "expected value at line 1 column 2"},
      {R"({5:null})", "key must be a string at line 1 column 2"},
      {R"({"green":null)", "EOF while parsing an object at line 1 column 13"},
      {R"(5)", "expected value at line 1 column 1"},
      {R"(null)", "expected value at line 1 column 1"},
      {R"([])", "expected value at line 1 column 1"},
      {R"()", "EOF while parsing a value at line 1 column 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Color>(c.input), c.expected) << c.input;
}

TEST(ReadUnion, VariantKindsAndErrors) {
  // Which error appears depends on the kind of variant. A Dot hands its payload to Point, so null
  // there is reported against `struct Point`; a Corner has its fields itself, and its errors name
  // `Shape::Corner`. A bare string can name only the variant without payload. A second member
  // fails at the byte before its comma, column 20.
  const Case cases[] = {
      {R"("Nothing")", "ok: Nothing"},
      {R"({"Nothing":null})", "ok: Nothing"},
      {R"({"Dot":{"x":1,"y":2}})", "ok: Dot(Point { x: 1, y: 2 })"},
      {R"({"Origin":[0,0]})", "ok: Origin(Point { x: 0, y: 0 })"},
      {R"({"Corner":{"y":2,"x":1}})", "ok: Corner { x: 1, y: 2 }"},
      {R"({"Label":"a"})", "ok: Label(\"a\")"},
      {R"("Dot")", "invalid type: unit variant, expected newtype variant at line 1 column 5"},
      {R"("Corner")", "invalid type: unit variant, expected struct variant at line 1 column 8"},
      {R"({"Corner":"a"})", "invalid type: string \"a\", expected struct variant Shape::Corner at line 1 column 13"},
      {R"({"Corner":[1]})", "invalid length 1, expected struct variant Shape::Corner with 2 elements at line 1 column 13"},
      {R"({"Corner":{"x":1}})", "missing field `y` at line 1 column 17"},
      {R"({"Nothing":1})", "invalid type: integer `1`, expected unit at line 1 column 12"},
      {R"({"Dot":null})", "invalid type: null, expected struct Point at line 1 column 11"},
      {R"("Nope")", "unknown variant `Nope`, expected one of `Nothing`, `Dot`, `Origin`, `Corner`, `Label` at line 1 column 6"},
      {R"({"Dot":{"x":1,"y":1},"Label":"x"})", "expected value at line 1 column 20"},
      {R"({"Dot":{"x":"a","y":1}})", "invalid type: string \"a\", expected i32 at line 1 column 15"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Shape>(c.input), c.expected) << c.input;
}

TEST(ReadUnion, TupleVariants) {
  // The payload of Go is an array of exactly two elements. One too few is found at the closing
  // bracket, one too many as soon as the third begins, at column 14.
  const Case cases[] = {
      {R"({"Go":[1,"a"]})", R"(ok: Go(1, "a"))"},
      {R"("Stay")", "ok: Stay"},
      {R"("Go")", "invalid type: unit variant, expected tuple variant at line 1 column 4"},
      {R"({"Go":[1]})", "invalid length 1, expected tuple variant Move::Go with 2 elements at line 1 column 9"},
      {R"({"Go":[1,"a",2]})", "trailing characters at line 1 column 14"},
      {R"({"Go":{"a":1}})", "invalid type: map, expected tuple variant Move::Go at line 1 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Move>(c.input), c.expected) << c.input;
  // A parsed array knows its length, so the same surplus is reported as a length of 3 instead of
  // trailing characters.
  EXPECT_EQ(value_outcome<Move>(R"({"Go":[1,"a",2]})"), "invalid length 3, expected fewer elements in array");
  Move m{std::in_place_index<1>, std::tuple<std::int32_t, std::string>{-4, "x"}};
  EXPECT_EQ(to_json_text(m), R"({"Go":[-4,"x"]})");
  // A tuple on its own prints like the payload of a variant, only without a name in front.
  EXPECT_EQ(printed(std::tuple<int32_t, bool>{1, true}), "(1, true)");
}

TEST(ReadUnion, AKeyThatIsNoStringIsAnInvalidVariantIdentifierWhereTheUnionSaysSo) {
  // The key is read as if it were a value, and its type is then reported: `1` at column 2, `null`
  // at its end in column 5, and a list before its bracket is taken, at column 1. An empty object
  // has no key to complain about and keeps the general error.
  const Case cases[] = {
      {R"({"at":{"x":1,"y":2}})", "ok: At { x: 1, y: 2 }"},
      {R"({"at":5})", "invalid type: integer `5`, expected struct variant Keyed::At at line 1 column 7"},
      {R"({"at":[1]})", "invalid length 1, expected struct variant Keyed::At with 2 elements at line 1 column 9"},
      {R"({1:null})", "invalid type: integer `1`, expected variant identifier at line 1 column 2"},
      {R"({null:1})", "invalid type: null, expected variant identifier at line 1 column 5"},
      {R"({[1]:1})", "invalid type: sequence, expected variant identifier at line 1 column 1"},
      {R"({})", "expected value at line 1 column 2"},
  };
  for (const auto& c : cases) EXPECT_EQ(text_outcome<Keyed>(c.input), c.expected) << c.input;
  // A union without this rule refuses the same input as soon as it sees that the key has no quote.
  EXPECT_EQ(text_outcome<Shape>(R"({1:null})"), "key must be a string at line 1 column 2");
}

// Input that ends inside the object form of a unit enumeration, a union or a keyword enumeration
// ends inside an object, right after the brace (white space or not) as after the first member.  A
// comma there begins a second member, which the object form refuses; inside a record payload a
// value is due after a comma.
TEST(ReadChoice, InputCutOffInsideTheObjectForm) {
  using Read = std::string (*)(std::string_view, const ReadOptions&);
  // Each row carries the reader to run, so one table can cover types that have nothing in common
  // but the signature of text_outcome.
  const struct {
    Read read;
    const char* input;
    const char* expected;
  } cases[] = {
      {&text_outcome<Color>, "{", "EOF while parsing an object at line 1 column 1"},
      {&text_outcome<Color>, " { \n\t", "EOF while parsing an object at line 2 column 1"},
      {&text_outcome<Shape>, "{", "EOF while parsing an object at line 1 column 1"},
      {&text_outcome<Keyed>, "{  ", "EOF while parsing an object at line 1 column 3"},
      {&text_outcome<compact::Stretch>, "{\r\n", "EOF while parsing an object at line 2 column 0"},
      {&text_outcome<std::vector<Shape>>, R"([{"Label":"a"},{)", "EOF while parsing an object at line 1 column 16"},
      {&text_outcome<Color>, R"({"green":null )", "EOF while parsing an object at line 1 column 14"},
      {&text_outcome<Shape>, R"({"Label":"a")", "EOF while parsing an object at line 1 column 12"},
      {&text_outcome<compact::Stretch>, R"({"__Unknown__":"x")", "EOF while parsing an object at line 1 column 18"},
      {&text_outcome<Color>, R"({"green":null,)", "expected value at line 1 column 13"},
      {&text_outcome<compact::Stretch>, R"({"None":null,)", "expected value at line 1 column 12"},
      {&text_outcome<Shape>, R"({"Dot":{"x":1,)", "EOF while parsing a value at line 1 column 14"},
      {&text_outcome<Shape>, R"({"Dot":)", "EOF while parsing a value at line 1 column 7"},
      {&text_outcome<Shape>, R"({"Dot")", "EOF while parsing an object at line 1 column 6"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.read(c.input, {}), c.expected) << c.input;
}

TEST(ReadUnion, RepeatedPayloadTypesKeepTheirVariant) {
  // Dot and Origin both hold a Point, so the type alone cannot tell which was read. The index can:
  // Origin is 2. That is also why std::get takes the index, as by type it does not compile when a
  // type occurs twice, and why the writer still finds the right name.
  Shape s;
  ASSERT_FALSE(read_text(R"({"Origin":{"x":3,"y":4}})", s));
  EXPECT_EQ(s.index(), 2u);
  EXPECT_EQ(std::get<2>(s), (Point{3, 4}));
  EXPECT_EQ(to_json_text(s), R"({"Origin":{"x":3,"y":4}})");
}

TEST(ReadContainers, ListsMapsAndNestedFailures) {
  // A key that repeats in a map replaces the earlier value, unlike a repeated record field, which
  // is an error. A failure deep inside keeps its own place: the missing `y` is reported at the
  // inner object's brace, column 24, not at the end of the list or the record.
  const Case cases[] = {
      {R"({"counts":{"a":1,"a":2,"b":-3}})", R"(counts: {"a": 2, "b": -3})"},
      {R"({"counts":[]})", "invalid type: sequence, expected a map at line 1 column 10"},
      {R"({"points":null})", "invalid type: null, expected a sequence at line 1 column 14"},
      {R"({"points":[[1,2],{"x":3}]})", "missing field `y` at line 1 column 24"},
      {R"({"shapes":[{"Dot":{"x":1,"y":"2"}}]})", "invalid type: string \"2\", expected i32 at line 1 column 32"},
      {R"({"color":null})", "color: None"},
      {R"({"color":"pink"})", "unknown variant `pink`, expected one of `red`, `green`, `blue` at line 1 column 15"},
  };
  for (const auto& c : cases) {
    std::string got = text_outcome<Bag>(c.input);
    if (got.rfind("ok: ", 0) == 0) {
      // Only one field of the printed Bag matters per row. The first six characters of the
      // expected text, such as `counts`, find it, and as many characters as expected are cut out.
      // If it is not found, the whole outcome stays, so that the failure shows it.
      const auto at = got.find(std::string(c.expected).substr(0, 6));
      got = at == std::string::npos ? got : got.substr(at, std::string(c.expected).size());
    }
    EXPECT_EQ(got, c.expected) << c.input;
  }
}

// A long array makes room for the elements the rest of the text is expected to hold; it keeps
// no more than twice the room its elements take, whatever follows it, and an error deep inside it
// is placed as anywhere else.
TEST(ReadContainers, LongArraysBeforeMoreText) {
  // The tail is a password after the array. With 200000 bytes of it and about 7 bytes for an
  // element like `[0,-1],`, a guess from the remaining text alone would make room for some 28000
  // points, even when only 63 follow.
  for (const std::size_t tail : {std::size_t{0}, std::size_t{200000}}) {
    for (const int count : {63, 64, 65, 100, 3000}) {
      std::string text = R"({"points":[)";
      for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::string("[") + std::to_string(i) + ",-1]";
      text += R"(],"password":")" + std::string(tail, 'p') + R"("})";
      Bag bag;
      ASSERT_FALSE(read_text(text, bag)) << count;
      ASSERT_EQ(bag.points.size(), static_cast<std::size_t>(count));
      // The running number in x shows that no element was lost, repeated or moved while the list
      // grew.
      for (int i = 0; i < count; ++i) ASSERT_EQ(bag.points[static_cast<std::size_t>(i)], (Point{i, -1}));
      // This bounds what is kept at the end, so 63 points may leave room for at most 126,
      // whichever tail follows.
      EXPECT_LE(bag.points.capacity(), 2 * bag.points.size()) << count << " points, " << tail;
      EXPECT_EQ(bag.password->size(), tail);
    }
  }
  std::string text = R"({"points":[)";
  // One bad element sits at index 400, well after the list has begun to grow, with good ones on
  // both sides.
  for (int i = 0; i < 500; ++i) text += (i ? "," : "") + std::string(i == 400 ? R"([1,"x"])" : "[1,2]");
  text += "]}";
  // find counts from 0 and columns from 1. The string's closing quote is two bytes after its
  // start, so its column is the found index + 3.
  const std::size_t column = text.find(R"("x")") + 3;
  EXPECT_EQ(text_outcome<Bag>(text),
            "invalid type: string \"x\", expected i32 at line 1 column " + std::to_string(column));
}

// The parsed-value source: keys in ascending byte order, no positions, its own texts for arrays
// that are too long and for enumeration shapes.
TEST(ReadParsedValue, RulesOfTheSecondSource) {
  // nlohmann::json keeps object keys sorted and, while parsing, only the last of equal ones. So
  // the error in `x` is met before the one in `y` although `y` comes first in the text, and a
  // repeated `x` gives 3 instead of a duplicate error. An array that is too long is reported by
  // its full length, 4.
  const Case point[] = {
      {R"({"y":"a","x":true})", "invalid type: boolean `true`, expected i32"},
      {R"({"x":5.0,"y":1})", "invalid type: floating point `5.0`, expected i32"},
      {R"({"x":1})", "missing field `y`"},
      {R"([1])", "invalid length 1, expected struct Point with 2 elements"},
      {R"([1,2,3,4])", "invalid length 4, expected fewer elements in array"},
      {R"(null)", "invalid type: null, expected struct Point"},
      {R"({"x":1,"y":2,"x":3})", "ok: Point { x: 3, y: 2 }"},  // the parsed value kept the last
  };
  for (const auto& c : point) EXPECT_EQ(value_outcome<Point>(c.input), c.expected) << c.input;
  // The text source reports the member that comes first in the text.
  EXPECT_EQ(text_outcome<Point>(R"({"y":"a","x":true})"), "invalid type: string \"a\", expected i32 at line 1 column 8");

  // The parser has already chosen the number's type: 2^64 fits no integer and arrives as a float,
  // an invalid type, while 2^63 arrives as an unsigned integer and is only out of range for i64.
  const Case scalars[] = {
      {R"({"u64":18446744073709551616})", "invalid type: floating point `18446744073709552000.0`, expected u64"},
      {R"({"i64":9223372036854775808})", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"({"i64":-5})", "ok"},
  };
  for (const auto& c : scalars) {
    std::string got = value_outcome<Scalars>(c.input);
    if (got.rfind("ok:", 0) == 0) got = "ok";
    EXPECT_EQ(got, c.expected) << c.input;
  }
  // The object's size is known before any key is read, so no member and two members give the same
  // error. A number is also told what was expected, where the text source only says that a value
  // was due.
  const Case color[] = {
      {R"("green")", "ok: green"},
      {R"({"green":null})", "ok: green"},
      {R"({"green":1})", "invalid type: integer `1`, expected unit"},
      {R"(5)", "invalid type: integer `5`, expected string or map"},
      {R"({})", "invalid value: map, expected map with a single key"},
      {R"({"green":null,"red":null})", "invalid value: map, expected map with a single key"},
      {R"("Green")", "unknown variant `Green`, expected one of `red`, `green`, `blue`"},
  };
  for (const auto& c : color) EXPECT_EQ(value_outcome<Color>(c.input), c.expected) << c.input;
  EXPECT_EQ(value_outcome<Shape>(R"("Dot")"), "invalid type: unit variant, expected newtype variant");
  EXPECT_EQ(value_outcome<Shape>(R"({"Corner":[1,2]})"), "ok: Corner { x: 1, y: 2 }");
  // A record without fields accepts no element, and here the surplus is given as a length.
  EXPECT_EQ(value_outcome<Empty>(R"([1])"), "invalid length 1, expected fewer elements in array");
}

TEST(ReadParsedValue, NestingLimitAppliesToEnteredLevels) {
  nlohmann::json deep = 1;
  // Each round wraps the value in one more array. With the record as the first level, 126 arrays
  // fill the limit of 127.
  for (int i = 0; i < 126; ++i) deep = nlohmann::json::array({deep});
  Bag bag;
  EXPECT_FALSE(read_value(nlohmann::json{{"extra", deep}}, bag));
  // The 127th array would be level 128. Its error has no line or column, as a parsed value has no
  // text positions.
  deep = nlohmann::json::array({deep});
  auto e = read_value(nlohmann::json{{"extra", deep}}, bag);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->display(), "recursion limit exceeded");
}

TEST(ReadApi, FailedReadLeavesNoPartialRecord) {
  Settings s;
  // The old name makes it visible if a failed read leaves the target untouched.
  s.name = "before";
  auto e = read_text(R"({"name":"n","port":"x"})", s);
  ASSERT_TRUE(e);
  // `name` was read before `port` failed, yet neither `n` nor `before` remains: the target is back
  // at its defaults. A caller that needs the old value after a failure has to keep a copy.
  EXPECT_EQ(s, Settings{});
  auto r = from_text<Settings>(R"({"name":"n","port":"x"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "invalid type: string \"x\", expected u16 at line 1 column 22");
}

}  // namespace
}  // namespace vel::json::testing

namespace vel::json {
namespace {

// Boxes reuse the memory of freed ones on the same thread, and a box may be freed on another
// thread than the one that made it; a thread that ends gives its kept memory back (the sanitizer
// build reports any block left behind).
TEST(BoxMemory, FreedBlocksServeTheNextBoxesAndThreadsGiveThemBack) {
  struct Payload {
    char bytes[200];
  };
  // Only the address is kept, to be compared later; the box it came from is gone by then, so it
  // must not be read through.
  const void* first = nullptr;
  {
    // The inner scope frees this box before the next is made. No other box may be made in between,
    // as it could take the freed block.
    Box<Payload> a(Payload{});
    first = a.get_if();
  }
  Box<Payload> b(Payload{});
  EXPECT_EQ(b.get_if(), first);

  // Filling the vector copies the one box 1000 times, and each copy owns a block of its own, all
  // made on this thread.
  std::vector<Box<Payload>> made(1000, Box<Payload>(Payload{}));
  std::thread other([&] {
    // Moving the vector hands over the boxes without copying them, so the blocks freed on this
    // thread are the ones the first thread made.
    std::vector<Box<Payload>> taken = std::move(made);
    taken.clear();  // kept by this thread, then given back when it ends
    Box<Payload> c(Payload{});
    // Which block serves this box is left open; the check is only that a thread can make boxes
    // after freeing those of another.
    EXPECT_NE(c.get_if(), nullptr);
  });
  // The thread uses `made` by reference, so it has to end before this function does; a std::thread
  // destroyed without join would also end the program.
  other.join();
}

}  // namespace
}  // namespace vel::json

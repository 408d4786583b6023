package nativetest;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/** Strings and the number readers, in the copies that carry them. */
class StringConversionTest {
    static int[] units(String text) {
        return text.chars().toArray();
    }

    @ParameterizedTest
    @ValueSource(strings = {"", "plain", "nul\u0000inside", "\uD83C\uDFB5 note", "lone \uD800 high",
                            "lone \uDC00 low", "\u00e4\u00f6\u00fc\u20ac"})
    void utf16UnitsSurviveBothWays(String text) {
        assertArrayEquals(units(text), HelpersDiscwright.nativeUnits(text));
        assertEquals(text, HelpersDiscwright.fromUnits(units(text)));
        assertArrayEquals(units(text), HelpersPagelet.nativeUnits(text));
        assertEquals(text, HelpersPagelet.fromUnits(units(text)));
    }

    @Test
    void nullJavaStringIsTheNullText() {
        assertArrayEquals(units("[null]"), HelpersDiscwright.nativeUnits(null));
        assertArrayEquals(units("[null]"), HelpersCinelet.nativeUnits(null));
    }

    @Test
    void supplementaryCharacterCrossesAsTheSameSurrogatePair() {
        String fromNative = HelpersDiscwright.fromUnits(new int[] {0xD83C, 0xDFB5});
        assertEquals(0x1F3B5, fromNative.codePointAt(0));
        assertEquals(2, fromNative.length());
        assertArrayEquals(new int[] {0xD83C, 0xDFB5}, HelpersDiscwright.nativeUnits("\uD83C\uDFB5"));
    }

    @Test
    void missingPlatformStringGivesNull() {
        assertNull(HelpersDiscwright.fromUnits(null));
    }

    static Stream<Arguments> intCases() {
        return Stream.of(Arguments.of(null, 0), Arguments.of(" 42abc", 42), Arguments.of("abc", 0),
                         Arguments.of("", 0), Arguments.of("-17", -17), Arguments.of("+5", 5),
                         Arguments.of("\t\n 7 8", 7), Arguments.of("2147483648", Integer.MAX_VALUE),
                         Arguments.of("-99999999999", Integer.MIN_VALUE), Arguments.of("- 3", 0));
    }

    static Stream<Arguments> floatCases() {
        return Stream.of(Arguments.of(null, 0f), Arguments.of("3.5kg", 3.5f), Arguments.of(" -0.25", -0.25f),
                         Arguments.of("1e3x", 1000f), Arguments.of("abc", 0f), Arguments.of(".5", 0.5f),
                         Arguments.of("7.", 7f), Arguments.of("2e", 2f), Arguments.of("1e-60", 0f));
    }

    static Stream<Arguments> booleanCases() {
        return Stream.of(Arguments.of("true", true), Arguments.of("True", false),
                         Arguments.of(" true", false), Arguments.of("true ", false),
                         Arguments.of(null, false), Arguments.of("", false));
    }

    @ParameterizedTest
    @MethodSource("intCases")
    void intReaderTakesTheLeadingNumber(String text, int expected) {
        assertEquals(expected, HelpersDiscwright.asInt(text), "libDiscwright copy");
        assertEquals(expected, HelpersCinelet.asInt(text), "libCinelet copy");
    }

    @ParameterizedTest
    @MethodSource("floatCases")
    void floatReaderTakesTheLeadingNumber(String text, float expected) {
        assertEquals(expected, HelpersDiscwright.asFloat(text), "libDiscwright copy");
        assertEquals(expected, HelpersCinelet.asFloat(text), "libCinelet copy");
    }

    @ParameterizedTest
    @MethodSource("booleanCases")
    void booleanReaderIsExactlyTrue(String text, boolean expected) {
        assertEquals(expected, HelpersDiscwright.asBoolean(text), "libDiscwright copy");
        assertEquals(expected, HelpersCinelet.asBoolean(text), "libCinelet copy");
    }

    @Test
    void stringArrayKeepsOrderAndUnits() {
        String[] result = HelpersDiscwright.stringArray(new String[] {"a", null, "\uD83C\uDFB5", ""});
        assertArrayEquals(new String[] {"a", "[null]", "\uD83C\uDFB5", ""}, result);
        assertEquals(0, HelpersDiscwright.stringArray(new String[0]).length);
    }

    @ParameterizedTest
    @MethodSource("hexCases")
    void intAsHexShortIsFourUpperCaseDigits(int value, String expected) {
        assertEquals(expected, HelpersDiscwright.hexShort(value));
    }

    static Stream<Arguments> hexCases() {
        return Stream.of(Arguments.of(26, "001A"), Arguments.of(-1, "FFFF"), Arguments.of(74565, "2345"),
                         Arguments.of(0, "0000"), Arguments.of(65536, "0000"), Arguments.of(0xabcd, "ABCD"));
    }
}

package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/** libPagelet's own forms: navigation messages and bridge message parameters. */
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class PageletHelpersTest {
    /** The browser's Java side as the two routines see it. */
    public static class Browser {
        final List<String> received = new ArrayList<>();

        public synchronized void receiveNavigationMessage(int id, String text) {
            received.add(id + ":" + text);
        }

        public String getBridgeMessageParamAsString(Object message, int index) {
            String[] params = (String[]) message;
            return index < params.length ? params[index] : null;
        }
    }

    @Test
    @Order(1)
    void nothingIsSentBeforeTheMethodsAreKnown() {
        Browser browser = new Browser();
        assertFalse(HelpersPagelet.sendNavigation(browser, 1, "early", true));
        assertTrue(browser.received.isEmpty());
    }

    @Test
    @Order(2)
    void navigationMessageFromANativeThread() {
        Browser browser = new Browser();
        HelpersPagelet.initMethods(browser);
        assertFalse(HelpersPagelet.sendNavigation(browser, 4, "https://example.org/\uD83C\uDFB5", true));
        assertTrue(HelpersPagelet.sendNavigation(browser, 5, null, false));
        assertFalse(HelpersPagelet.sendNavigation(null, 6, "to nobody", true));
        assertEquals(List.of("4:https://example.org/\uD83C\uDFB5", "5:null"), browser.received);
    }

    @Test
    @Order(3)
    void bridgeParameterArrivesAsTheSameUnits() {
        Browser browser = new Browser();
        HelpersPagelet.initMethods(browser);
        String[] message = {"https://example.org/", "a=1&b=\uD800"};
        assertEquals("https://example.org/", HelpersPagelet.bridgeParam(browser, message, 0));
        assertEquals("a=1&b=\uD800", HelpersPagelet.bridgeParam(browser, message, 1));
        assertNull(HelpersPagelet.bridgeParam(browser, message, 2), "a null result gives null");
    }
}

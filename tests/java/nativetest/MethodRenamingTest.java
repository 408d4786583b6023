package nativetest;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.vmq.melotrax.pc.x.BytesDS;
import com.vmq.melotrax.pc.x.dS;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.Arrays;
import java.util.Set;
import java.util.stream.Collectors;
import org.junit.jupiter.api.Test;

/** The data source class has the short method names the native libraries look up. */
class MethodRenamingTest {
    static String signature(Method method) {
        String params = Arrays.stream(method.getParameterTypes()).map(Class::getName).collect(Collectors.joining(","));
        return method.getName() + "(" + params + ")" + method.getReturnType().getName();
    }

    @Test
    void dataSourceHasTellAndCloseBothNamedA() {
        Set<String> methods = Arrays.stream(dS.class.getDeclaredMethods())
                                  .filter(m -> Modifier.isPublic(m.getModifiers()))
                                  .map(MethodRenamingTest::signature)
                                  .collect(Collectors.toSet());
        assertEquals(Set.of("a([B)int", "a(long)long", "a()long", "b()long", "a()void"), methods);
    }

    @Test
    void callsThroughTheRenamedCloseReachTheImplementation() {
        BytesDS source = new BytesDS(new byte[] {1, 2, 3});
        source.obf$a();
        assertTrue(source.isClosed());
    }
}

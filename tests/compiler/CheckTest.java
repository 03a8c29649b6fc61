package io.kestova.compiler;

import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Set;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import javax.annotation.processing.AbstractProcessor;
import javax.annotation.processing.RoundEnvironment;
import javax.annotation.processing.SupportedAnnotationTypes;
import javax.lang.model.SourceVersion;
import javax.lang.model.element.TypeElement;

/**
 * The check against the real JDK, in a temporary source tree: it prints what
 * the javac program prints for the same text, the editor's text wins over
 * the file, nothing is written, and a cancel stops it. Exits 1 on a failure.
 */
public final class CheckTest {
    private static final List<String> failures = new ArrayList<>();
    private static Path root;

    public static void main(String[] args) throws Exception {
        root = Files.createTempDirectory("check-test");
        try {
            printsAsTheProgramDoes();
            theTextWinsOverTheFileAndFindsItsNeighbours();
            writesNothing();
            cancels();
            badOption();
        } finally {
            try (Stream<Path> all = Files.walk(root)) {
                all.sorted((a, b) -> b.compareTo(a)).forEach(p -> p.toFile().delete());
            }
        }
        failures.forEach(f -> System.err.println("FAIL: " + f));
        System.out.println(failures.isEmpty() ? "all passed" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void expect(String what, Object expected, Object actual) {
        if (!expected.equals(actual))
            failures.add(what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    private static Path write(String name, byte[] bytes) {
        try {
            Path file = root.resolve(name);
            Files.createDirectories(file.getParent());
            Files.write(file, bytes);
            return file;
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static Path write(String name, String text) {
        return write(name, text.getBytes(StandardCharsets.UTF_8));
    }

    private static String check(Path file, String text, String... options) {
        return Check.run(file.toString(), text.getBytes(StandardCharsets.UTF_8), "UTF-8", List.of(options), () -> false);
    }

    private static String javac(Path file, String encoding) throws IOException, InterruptedException {
        Process javac = new ProcessBuilder(Path.of(System.getProperty("java.home"), "bin", "javac").toString(),
                                           "-encoding", encoding, "-d", root.resolve("program").toString(),
                                           file.getFileName().toString())
            .directory(file.getParent().toFile()).redirectErrorStream(true).start();
        String printed = new String(javac.getInputStream().readAllBytes(), Charset.defaultCharset());
        javac.waitFor();
        return printed;
    }

    private static void printsAsTheProgramDoes() throws Exception {
        // Errors after a tab and a character beyond 16 bits, with details and
        // simplified names; a Latin-1 identifier read as ISO-8859-1.
        record Case(String name, byte[] bytes, String encoding) {}
        List<Case> cases = List.of(
            new Case("utf8/A.java", "class A {\n\tString s = \"\uD83D\uDE00\"; int x = y;\r\n  String t = 1;\n}\n"
                         .getBytes(StandardCharsets.UTF_8), "UTF-8"),
            new Case("latin1/L.java", "class L { int caf\u00e9 = 1; int x = caf\u00e9 + z; }"
                         .getBytes(StandardCharsets.ISO_8859_1), "ISO-8859-1"));
        for (Case c : cases) {
            Path file = write(c.name(), c.bytes());
            String expected = javac(file, c.encoding());
            if (!expected.contains("error"))
                failures.add(c.name() + ": the program found no error: " + expected);
            // The file on disk says nothing: the text is the editor's.
            write(c.name(), "");
            // The program names the file as it was given, the check by its
            // full name; the program's bytes hold what the locale can.
            String printed = Check.run(file.toString(), c.bytes(), c.encoding(), List.of("-encoding", c.encoding()), () -> false)
                .replace(file.toString(), file.getFileName().toString());
            expect(c.name(), expected, new String(printed.getBytes(Charset.defaultCharset()), Charset.defaultCharset()));
        }
    }

    private static void theTextWinsOverTheFileAndFindsItsNeighbours() {
        // On disk: an error; in the editor: a use of a neighbour found on the
        // source path.
        Path file = write("pkg/p/Main.java", "package p; class Main { int x = ; }");
        write("pkg/p/Cart.java", "package p; class Cart { static int total() { return 1; } }");
        String text = "package p; class Main { int x = Cart.total(); }";
        expect("with the source root", "", check(file, text, "-sourcepath", root.resolve("pkg").toString()));
        String alone = check(file, text, "-sourcepath", root.resolve("utf8").toString());
        expect("without it", true, alone.contains("Main.java:1: error: cannot find symbol"));
    }

    private static Set<Path> files() {
        try (Stream<Path> all = Files.walk(root)) {
            return all.filter(Files::isRegularFile).collect(Collectors.toSet());
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    private static void writesNothing() throws IOException {
        Path file = write("out/q/Main.java", "");
        write("out/q/Other.java", "package q; class Other { }");
        Path classes = Files.createDirectories(root.resolve("out/classes"));
        // A processor that would write a file of its own, named to run.
        String processors = Path.of(CheckTest.class.getProtectionDomain().getCodeSource().getLocation().getPath()).toString();
        Path marker = root.resolve("processed");
        System.setProperty("check.test.marker", marker.toString());
        Set<Path> before = files();
        String printed = check(file, "package q; class Main { Other o; interface I {} }", "-d", classes.toString(),
                               "-sourcepath", root.resolve("out").toString(), "-processorpath", processors,
                               "-processor", Writing.class.getName());
        expect("printed", "", printed);
        expect("files after the check", before, files());
        expect("the processor ran", false, Files.exists(marker));
    }

    /** Writes its marker file when it runs. */
    @SupportedAnnotationTypes("*")
    public static final class Writing extends AbstractProcessor {
        @Override
        public SourceVersion getSupportedSourceVersion() {
            return SourceVersion.latestSupported();
        }

        @Override
        public boolean process(Set<? extends TypeElement> annotations, RoundEnvironment round) {
            try {
                Files.writeString(Path.of(System.getProperty("check.test.marker")), "ran");
            } catch (IOException e) {
                throw new UncheckedIOException(e);
            }
            return false;
        }
    }

    private static void cancels() {
        Path file = write("cancel/C.java", "");
        try {
            Check.run(file.toString(), "class C {}".getBytes(StandardCharsets.UTF_8), "UTF-8", List.of(), () -> true);
            failures.add("a cancelled check ended normally");
        } catch (Check.Cancelled expected) {
            // and the next check runs as ever
        }
        expect("after a cancel", true, check(file, "class C { int x = ; }").contains("C.java:1: error:"));
    }

    private static void badOption() {
        expect("an unknown option", "error: invalid flag: -depend\n", check(write("bad/B.java", ""), "class B {}", "-depend"));
    }
}

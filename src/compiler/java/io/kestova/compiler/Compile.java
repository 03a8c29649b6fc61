package io.kestova.compiler;

import com.sun.source.util.TaskEvent;
import com.sun.source.util.TaskListener;
import com.sun.tools.javac.api.MultiTaskListener;
import com.sun.tools.javac.file.JavacFileManager;
import com.sun.tools.javac.util.Context;
import io.kestova.frames.Frames;
import java.io.IOException;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.PrintWriter;
import java.nio.charset.Charset;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import javax.tools.JavaFileManager;

/**
 * compile ID DIRECTORY LOCALE CHARSET ARG...
 *
 * Runs javac's own command line (com.sun.tools.javac.main.Main, what the
 * javac program runs) on ARG, its standard output and standard error kept
 * apart, its messages in LOCALE, as the javac program started in DIRECTORY
 * under that locale would print them; replies with the output and "done ID
 * CODE", javac's exit status. The tool interface (javax.tools.Tool#run)
 * cannot do that: it writes both streams to one.
 *
 * CHARSET is the codeset of the locale (nl_langinfo(CODESET)). javac takes
 * it at its start and for good: it encodes what it prints, decodes sources
 * without -encoding and file names. A compile under another one than the
 * helper's is refused.
 *
 * A JVM cannot change its working directory, and javac names and finds
 * files relative to it (the sources given, -d, the class path "."), so a
 * compile runs only in the helper's own: one for another DIRECTORY is
 * refused, and the workbench runs javac for it.
 *
 * Each compile is a fresh javac with a context of its own: its options,
 * file manager, classes read and annotation processors end with it.
 */
final class Compile {
    private Compile() {}

    /** What the javac program's launcher sets and javac reads: the default class path comes from CLASSPATH, else ".". */
    static void setUp() {
        System.setProperty("application.home", System.getProperty("java.home"));
        String classPath = System.getenv("CLASSPATH");
        if (classPath != null)
            System.setProperty("env.class.path", classPath);
        else
            System.clearProperty("env.class.path");
    }

    static void run(Main.Request request) throws IOException {
        if (request.fields.size() < 3) {
            request.reply("refused", "a compile needs a directory, a locale and a charset");
            return;
        }
        Path directory = Path.of(request.text(0));
        if (!Files.isSameFile(directory, Path.of(System.getProperty("user.dir")))) {
            request.reply("refused", "another working directory");
            return;
        }
        if (!sameCharset(request.text(2))) {
            request.reply("refused", "another charset: " + request.text(2));
            return;
        }
        Charset charset = Charset.defaultCharset();
        String[] args = new String[request.fields.size() - 3];
        for (int i = 0; i < args.length; i++)
            args[i] = request.text(i + 3);
        PrintWriter out = writer(request, "out", charset);
        PrintWriter err = writer(request, "err", charset);
        int code = javac(args, javaLocale(request.text(1)), out, err, request::check);
        request.check();
        request.reply("done", code);
        // What the compile left is collected now, between compiles, so that
        // the heap gives it back and the helper stays small.
        System.gc();
    }

    /**
     * Two throwaway compiles (one clean, one with errors) in a directory of
     * their own, before the helper says it is ready: its first compile for
     * the user is then as quick as the later ones.
     */
    static void warmUp() {
        String[] sources = {
            "class Warm { java.util.List<String> names = new java.util.ArrayList<>();\n"
                + "  public static void main(String[] args) { System.out.println(\"n\" + args.length); } }\n",
            "class Warm { int wrong() { return \"text\"; } void missing() { nothing(); } }\n",
        };
        PrintWriter none = new PrintWriter(OutputStream.nullOutputStream());
        try {
            Path directory = Files.createTempDirectory("kestova-compiler");
            Path source = directory.resolve("Warm.java");
            try {
                for (String text : sources) {
                    Files.writeString(source, text);
                    javac(new String[] {"-d", directory.toString(), source.toString()}, Locale.ENGLISH, none, none,
                            () -> {});
                }
            } finally {
                try (var files = Files.walk(directory)) {
                    files.sorted(java.util.Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
                }
            }
        } catch (IOException e) {
            // The first compile is cold, that is all.
        }
        System.gc();
    }

    /** javac's command line, as the javac program runs it; `step` runs at each of its steps and may throw. */
    private static int javac(String[] args, Locale locale, PrintWriter out, PrintWriter err, Runnable step)
            throws IOException {
        // As the javac program sets up its compile.
        Context context = new Context();
        JavacFileManager.preRegister(context);
        context.put(Locale.class, locale);
        // A cancel is noticed at the compiler's next step: the next file
        // parsed, entered, analysed or written.
        MultiTaskListener.instance(context).add(new TaskListener() {
            @Override
            public void started(TaskEvent e) {
                step.run();
            }

            @Override
            public void finished(TaskEvent e) {
                step.run();
            }
        });
        try {
            return new com.sun.tools.javac.main.Main("javac", out, err).compile(args, context).exitCode;
        } finally {
            // Its open archives and caches go with it.
            JavaFileManager files = context.get(JavaFileManager.class);
            if (files != null)
                files.close();
            out.flush();
            err.flush();
        }
    }

    private static PrintWriter writer(Main.Request request, String stream, Charset charset) {
        OutputStream frames = Frames.stream((bytes, offset, length) -> request.output(stream, bytes, offset, length));
        // As the javac program's own: a PrintWriter that flushes at each line.
        return new PrintWriter(new OutputStreamWriter(frames, charset), true);
    }

    /** Whether a JVM started under a locale of that CODESET would take the helper's charset, as the JDK maps it. */
    private static boolean sameCharset(String codeset) {
        try {
            return Charset.forName(codeset.equals("646") ? "ISO646-US" : codeset).equals(Charset.defaultCharset());
        } catch (IllegalArgumentException e) {
            return false;
        }
    }

    /** The locale a JVM takes from a POSIX locale name (language_COUNTRY.codeset@modifier). */
    static Locale javaLocale(String name) {
        int end = name.length();
        for (char c : new char[] {'.', '@'})
            if (name.indexOf(c) >= 0)
                end = Math.min(end, name.indexOf(c));
        String base = name.substring(0, end);
        if (base.isEmpty() || base.equals("C") || base.equals("POSIX"))
            return Locale.ENGLISH;
        int underscore = base.indexOf('_');
        return underscore < 0 ? new Locale(base) : new Locale(base.substring(0, underscore), base.substring(underscore + 1));
    }
}

package io.kestova.compiler;

import com.sun.source.util.JavacTask;
import com.sun.source.util.TaskEvent;
import com.sun.source.util.TaskListener;
import java.io.IOException;
import java.io.OutputStream;
import java.io.StringWriter;
import java.io.Writer;
import java.net.URI;
import java.net.URISyntaxException;
import java.nio.charset.Charset;
import java.nio.charset.IllegalCharsetNameException;
import java.nio.charset.UnsupportedCharsetException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.function.BooleanSupplier;
import javax.tools.FileObject;
import javax.tools.ForwardingJavaFileManager;
import javax.tools.JavaCompiler;
import javax.tools.JavaFileManager;
import javax.tools.JavaFileObject;
import javax.tools.SimpleJavaFileObject;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

/**
 * The check of a Java source as it stands in an editor, saved or not: its
 * text compiled into memory only, so that its errors can be marked while the
 * user types. The text is a compilation unit under the file's own name, so
 * javac takes it in place of the file on disk; every file javac would write
 * is dropped, and no annotation processor runs (one could write files of its
 * own).
 */
final class Check {
    private Check() {}

    /**
     * A "check" request: FILE (absolute), ENCODING, TEXT (its bytes) and
     * javac's OPTIONs. Replies "out" with what javac printed, when it printed
     * anything, then "done".
     */
    static void handle(Main.Request request) {
        List<String> options = new ArrayList<>();
        for (int i = 3; i < request.fields.size(); i++)
            options.add(request.text(i));
        String printed = run(request.text(0), request.fields.get(2), request.text(1), options, request::cancelled);
        if (!printed.isEmpty())
            request.reply("out", printed);
        request.reply("done");
    }

    /** The check was cancelled before javac finished. */
    static final class Cancelled extends RuntimeException {
        private static final long serialVersionUID = 1L;
    }

    /**
     * Checks `text`, the bytes of `file` read in `encoding` (javac's default
     * when empty), with javac's `options`, and gives what javac printed, as
     * a compile prints it: the same messages read the same way. Asks
     * `cancelled` between javac's steps and throws Cancelled once it says yes.
     */
    static String run(String file, byte[] text, String encoding, List<String> options, BooleanSupplier cancelled) {
        String source = new String(text, charset(encoding));
        JavaFileObject unit = new SimpleJavaFileObject(Path.of(file).toUri(), JavaFileObject.Kind.SOURCE) {
            @Override
            public CharSequence getCharContent(boolean ignoreEncodingErrors) {
                return source;
            }
        };
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        StringWriter printed = new StringWriter();
        List<String> all = new ArrayList<>(options);
        all.add("-proc:none");
        // No listener of ours: javac then prints its messages as the
        // program does, names simplified, details indented.
        try (StandardJavaFileManager standard = javac.getStandardFileManager(null, null, null);
             JavaFileManager files = new Discarding(standard)) {
            JavacTask task = (JavacTask) javac.getTask(printed, files, null, all, null, List.of(unit));
            task.addTaskListener(new TaskListener() {
                @Override
                public void started(TaskEvent e) {
                    if (cancelled.getAsBoolean())
                        throw new Cancelled();
                }
            });
            task.call();
        } catch (IllegalArgumentException e) {
            // An option javac does not know: "error: invalid flag: ...", as
            // the program says.
            printed.write(e.getMessage() + "\n");
        } catch (RuntimeException e) {
            // javac hands on what a listener threw inside one of its own.
            if (e instanceof Cancelled || e.getCause() instanceof Cancelled)
                throw new Cancelled();
            throw e;
        } catch (IOException e) {
            // Closing the file manager, which wrote nothing: the check is done.
        }
        return printed.toString();
    }

    private static Charset charset(String encoding) {
        try {
            return encoding.isEmpty() ? Charset.defaultCharset() : Charset.forName(encoding);
        } catch (IllegalCharsetNameException | UnsupportedCharsetException e) {
            // javac reports the name as it checks its options.
            return Charset.defaultCharset();
        }
    }

    /** Takes every file javac writes, and drops it. */
    private static final class Discarding extends ForwardingJavaFileManager<StandardJavaFileManager> {
        Discarding(StandardJavaFileManager files) {
            super(files);
        }

        @Override
        public JavaFileObject getJavaFileForOutput(Location location, String className, JavaFileObject.Kind kind,
                                                   FileObject sibling) {
            return new Dropped(className.replace('.', '/') + kind.extension, kind);
        }

        @Override
        public FileObject getFileForOutput(Location location, String packageName, String relativeName,
                                           FileObject sibling) {
            return new Dropped(packageName.replace('.', '/') + "/" + relativeName, JavaFileObject.Kind.OTHER);
        }
    }

    private static final class Dropped extends SimpleJavaFileObject {
        Dropped(String path, Kind kind) {
            super(uri(path), kind);
        }

        private static URI uri(String path) {
            try {
                return new URI("dropped", null, "/" + path, null);
            } catch (URISyntaxException e) {
                throw new IllegalArgumentException(e);
            }
        }

        @Override
        public OutputStream openOutputStream() {
            return OutputStream.nullOutputStream();
        }

        @Override
        public Writer openWriter() {
            return Writer.nullWriter();
        }
    }
}
